// Prints the MIME type that the desktop's database gives each file named on the
// command line, as a file manager asks for it (name and content), then the types it
// inherits from. With --names it prints for each type name "NAME known" or
// "NAME unknown" instead. The database is found through XDG_DATA_DIRS.

#include <QCoreApplication>
#include <QMimeDatabase>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const QMimeDatabase database;
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!arguments.isEmpty() && arguments.front() == QLatin1String("--names")) {
        for (const QString& name : arguments.mid(1))
            out << name << (database.mimeTypeForName(name).isValid() ? " known\n" : " unknown\n");
        return 0;
    }
    for (const QString& file : arguments) {
        const QMimeType type = database.mimeTypeForFile(file);
        out << file << ' ' << type.name() << ' ' << type.allAncestors().join(QLatin1Char(','))
            << '\n';
    }
    return 0;
}
