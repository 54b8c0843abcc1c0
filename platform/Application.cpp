#include "Application.h"

#include "Errors.h"

#include <QMessageBox>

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

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("korveldwarf"));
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
