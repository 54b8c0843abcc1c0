#include "Application.h"

#include "DesktopIdentity.h"
#include "Errors.h"

#include <QMessageBox>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

namespace {

void ShowCriticalBox(const QString& title, const QString& text) {
    QMessageBox::critical(QApplication::activeWindow(), title, text);
}

TApplication::ErrorBoxFunction& ErrorBox() {
    static TApplication::ErrorBoxFunction box = ShowCriticalBox;
    return box;
}

QString MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return QString::fromUtf8(EOutOfMemory().what());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Without a graphical session Qt ends the program with advice to reinstall it; the
// program says plainly what is missing instead. A platform named by QT_QPA_PLATFORM
// and a Wayland session are Qt's to check; an X display is tried here.
int& RequireDisplay(int& argc) {
    if (Set("QT_QPA_PLATFORM") || Set("WAYLAND_DISPLAY")) return argc;
    const char* problem = nullptr;
    if (!Set("DISPLAY")) {
        problem = "no graphical display: DISPLAY and WAYLAND_DISPLAY are not set";
    } else {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) problem = "cannot open the display";
        xcb_disconnect(connection);
    }
    if (!problem) return argc;
    std::fprintf(stderr, "korveldwarf: %s%s%s. Start it in a desktop session.\n", problem,
                 Set("DISPLAY") ? " " : "", Set("DISPLAY") ? std::getenv("DISPLAY") : "");
    std::exit(EXIT_FAILURE);
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(RequireDisplay(argc), argv) {
    setApplicationName(QStringLiteral("korveldwarf"));
    SetDesktopIdentity();
    // The menu bar stays in the window, never in a desktop's global menu.
    setAttribute(Qt::AA_DontUseNativeMenuBar);
    // The program ends when its main window closes, not when the last visible one does.
    setQuitOnLastWindowClosed(false);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
        return true;
    }
}

void TApplication::HandleException() {
    const QString text = BoxText(MessageOf(std::current_exception()));
    ErrorBox()(applicationName(), text);
}

QString TApplication::BoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

void TApplication::SetErrorBox(ErrorBoxFunction box) {
    ErrorBox() = box ? std::move(box) : ShowCriticalBox;
}
