// A drag source for the tests of dropping on the real window, as a file manager is
// one: a small window at the top left of the screen; a press in it starts a drag of
// the files named on the command line (or, with --text, of a text), and when the
// drag ends the program prints "taken" or "refused". Like a file manager it runs on
// after the drop, to answer the target's requests for the data; it ends 5 s later.

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QStringList arguments) : arguments_(std::move(arguments)) {
        setWindowTitle(QStringLiteral("drag source"));
        setGeometry(0, 0, 120, 120);
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* data = new QMimeData;
        if (arguments_.value(0) == QLatin1String("--text")) {
            data->setText(arguments_.value(1));
        } else {
            QList<QUrl> urls;
            for (const QString& file : arguments_)
                urls << QUrl::fromLocalFile(file);
            data->setUrls(urls);
        }
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("%s\n", action == Qt::IgnoreAction ? "refused" : "taken");
        std::fflush(stdout);
        QTimer::singleShot(5000, qApp, &QApplication::quit);
    }

private:
    QStringList arguments_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    DragSource source(QApplication::arguments().mid(1));
    source.show();
    return application.exec();
}
