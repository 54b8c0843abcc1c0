// Prints the MIME type that the desktop's database gives each file named on the
// command line, as a file manager asks for it (name and content), then the types it
// inherits from. The database is found through XDG_DATA_DIRS.

#include <QCoreApplication>
#include <QMimeDatabase>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const QMimeDatabase database;
    for (const QString& file : QCoreApplication::arguments().mid(1)) {
        const QMimeType type = database.mimeTypeForFile(file);
        out << file << ' ' << type.name() << ' ' << type.allAncestors().join(QLatin1Char(','))
            << '\n';
    }
    return 0;
}
