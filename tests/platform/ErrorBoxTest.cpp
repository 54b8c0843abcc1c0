// The error box: an exception that leaves a handler, whichever way the handler was
// run, is shown once with the "." rule, and the program goes on.

#include "Application.h"
#include "Errors.h"
#include "FloatingPoint.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <new>

namespace {

// One call of the error box, as the recorder set in init() received it.
struct Shown {
    QString title;
    QString text;
};

// A widget whose mouse press handler fails.
class FailingWidget : public QWidget {
protected:
    // No Guarded surrounds this throw, so catching it is left to the application's event delivery.
    void mousePressEvent(QMouseEvent*) override { throw EInOutError("File not found"); }
};

} // namespace

// Each test makes something throw and then reads from the list what the box was given. The
// recorder stands in for the real modal box, which would block the run until someone closed it.
class ErrorBoxTest : public QObject {
    Q_OBJECT

    QList<Shown> shown;

private slots:
    // Qt Test calls this before each test function and each data row, so every row of dotRule
    // counts from zero.
    void init() {
        shown.clear();
        TApplication::SetErrorBox([this](const QString& title, const QString& text) {
            shown.append({title, text});
        });
    }
    // Brings the real box back and drops the recorder, which holds a pointer to this object.
    void cleanup() { TApplication::SetErrorBox(nullptr); }

    // A full stop is added only when the last character sorts after it: letters and digits do,
    // while "!" (0x21) and "," (0x2C) lie below "." (0x2E). An empty message stays empty.
    void dotRule_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("letter") << "File not found"
                                << "File not found.";
        QTest::newRow("digit") << "I/O error 5"
                               << "I/O error 5.";
        QTest::newRow("full stop") << "Invalid filename."
                                   << "Invalid filename.";
        QTest::newRow("exclamation mark sorts before") << "Stop!"
                                                       << "Stop!";
        QTest::newRow("comma sorts before") << "one, two,"
                                            << "one, two,";
        QTest::newRow("empty") << ""
                               << "";
    }
    void dotRule() {
        QFETCH(QString, message);
        QFETCH(QString, text);
        Guarded([&] { throw EInOutError(message.toStdString()); });
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QStringLiteral("korveldwarf"));
        QCOMPARE(shown[0].text, text);
    }

    void exceptionFromAnEventIsShownOnceAndTheProgramGoesOn() {
        FailingWidget widget;
        widget.resize(50, 50);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // A click is a press and a release, but only the press handler throws, so one click gives
        // one box.
        QTest::mouseClick(&widget, Qt::LeftButton);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("File not found."));

        // The zero timer can fire only if the event loop still runs after the exception. The
        // second click then shows that a later failure is reported too.
        bool ranOn = false;
        QTimer::singleShot(0, [&] { ranOn = true; });
        QTRY_VERIFY(ranOn);
        QTest::mouseClick(&widget, Qt::LeftButton);
        QCOMPARE(shown.size(), 2);
    }

    void exceptionFromASignalReachesTheSameBox() {
        QTimer timer;
        int ticks = 0;
        connect(&timer, &QTimer::timeout, [&] {
            // Stopping at the third tick keeps both counts at 3; otherwise more ticks could come
            // between two looks of QTRY_COMPARE.
            if (++ticks == 3) timer.stop();
            Guarded([] { throw EOutOfMemory(); });
        });
        timer.start(1);
        QTRY_COMPARE(ticks, 3);
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].text, QStringLiteral("Out of memory."));
    }

    void exceptionThatEscapesASlotIsCaughtOnDelivery() {
        QTimer timer;
        timer.setSingleShot(true);
        // Unlike the test before, nothing guards this slot, so the exception passes out through
        // Qt's delivery of the timer event.
        connect(&timer, &QTimer::timeout, [] { throw EInOutError("Invalid numeric input"); });
        timer.start(0);
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Invalid numeric input."));
    }

    void failedAllocationIsOutOfMemory() {
        // A standard exception gets the same text as EOutOfMemory, not the text of its own what().
        Guarded([] { throw std::bad_alloc(); });
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Out of memory."));
    }

    void theRealBoxIsCriticalWithOneOkButton() {
        TApplication::SetErrorBox(nullptr);
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        // Guarded does not return while the modal box is open, so the timer is set first and fires
        // inside the box's own event loop. The lambda copies out what it sees, and the comparisons
        // follow once the box has closed.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->buttons().size();
            // Without this click the box would stay open and the test would never end.
            box->button(QMessageBox::Ok)->click();
        });
        Guarded([] { throw EInOutError("File not found"); });
        QCOMPARE(title, QStringLiteral("korveldwarf"));
        QCOMPARE(text, QStringLiteral("File not found."));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, 1);
    }
};

// Written out instead of using QTEST_MAIN, because the tests need a TApplication.
int main(int argc, char** argv) {
    SetFloatingPointControl();
    TApplication application(argc, argv);
    ErrorBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ErrorBoxTest.moc"
