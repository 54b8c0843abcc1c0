#pragma once
// The application object: the Qt application with the program's one error box.
// Every handler of the program runs through Guarded (or through notify, for events),
// so an exception that leaves it is shown to the user and the program goes on.

#include <QApplication>
#include <QString>

#include <functional>
#include <utility>

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    // Delivers every event; an exception that escapes a handler is shown, not rethrown.
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the exception being handled; call it only from inside a catch block.
    static void HandleException();

    // The text the error box shows for a message: a "." is added when the last
    // character sorts after ".".
    static QString BoxText(const QString& message);

    // Shows a critical box with the application's name as title. Tests put a
    // recorder in its place so that no modal box waits for a click.
    using ErrorBoxFunction = std::function<void(const QString& title, const QString& text)>;
    static void SetErrorBox(ErrorBoxFunction box);
};

// Runs a handler on the path that catches: what it throws reaches the error box.
template <class Handler> void Guarded(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        TApplication::HandleException();
    }
}
