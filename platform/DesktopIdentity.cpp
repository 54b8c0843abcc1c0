/*
 * Gives Qt the desktop file name, then one window icon gathered from the PNG sizes found relative
 * to the executable, with the icon theme as fallback.
 */
#include "DesktopIdentity.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QString>

namespace {

constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The icon from the prefix the program runs from: bin/../share/icons/hicolor/NxN/apps.
QIcon OwnIcon() {
    QIcon icon;
    const QString theme =
        QCoreApplication::applicationDirPath() + QStringLiteral("/" KORVELDWARF_ICONS_FROM_BIN);
    for (const int size : kIconSizes) {
        // The one size argument fills both %2 places: 48 gives 48x48.
        const QString file =
            QStringLiteral("%1/hicolor/%2x%2/apps/korveldwarf.png").arg(theme).arg(size);
        // Missing sizes are skipped; if none exists the icon stays null, which SetDesktopIdentity
        // tests for its fallback.
        if (QFileInfo::exists(file)) icon.addFile(file, QSize(size, size));
    }
    return icon;
}

} // namespace

void SetDesktopIdentity() {
    QGuiApplication::setDesktopFileName(QStringLiteral("korveldwarf"));
    QIcon icon = OwnIcon();
    if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("korveldwarf"));
    QGuiApplication::setWindowIcon(icon);
}
