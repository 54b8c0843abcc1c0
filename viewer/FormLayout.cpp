// The main window's stored layout: its menu tree and its toolbar panel. Every object
// carries its component name, so that it can be found by it.

#include "korveldwarf.h"

#include "Application.h"
#include "MenuBarFocus.h"
#include "MenuDefaults.h"

#include <QApplication>

#include <algorithm>

namespace {

// A caption that is exactly "-" makes the item a separator line. Qt would draw a
// separator's text as a section title, so the line keeps no text of its own.
QAction* MakeItem(QWidget* owner, const char* name, const QString& caption) {
    const bool separator = caption == QLatin1String("-");
    auto* item = new QAction(separator ? QString() : caption, owner);
    item->setObjectName(QLatin1String(name));
    item->setSeparator(separator);
    return item;
}

QMenu* MakeDropDown(QMenuBar* bar, const char* name, const QString& caption) {
    auto* menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name) + QLatin1String("Menu"));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

QLineEdit* MakeEdit(QWidget* panel, const char* name, int left, int width, const char* text) {
    auto* edit = new QLineEdit(QLatin1String(text), panel);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(left, 8, width, 21);
    // A drop over a box is the window's, a file for the figure, not text for the box.
    edit->setAcceptDrops(false);
    return edit;
}

} // namespace

void TfrmGL::BuildMenu() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->setNativeMenuBar(false);
    MainMenu1->setFont(QApplication::font()); // the desktop's menu font, not the form's

    QMenu* load = MakeDropDown(MainMenu1, "N1", QStringLiteral("Загрузить"));
    N1 = load->menuAction();
    N21 = MakeItem(this, "N21", QString());
    load->addAction(N21);

    N2 = MakeItem(this, "N2", QStringLiteral("Анимировать"));
    N2->setCheckable(true);
    MainMenu1->addAction(N2);
    NSmooth = MakeItem(this, "NSmooth", QStringLiteral("Фасеты/Сгладить"));
    MainMenu1->addAction(NSmooth);

    QMenu* dances = MakeDropDown(MainMenu1, "N22", QStringLiteral("Движения"));
    N22 = dances->menuAction();
    N31 = MakeItem(this, "N31", QStringLiteral("Движение1"));
    ballet1 = MakeItem(this, "ballet1", QStringLiteral("Движение2"));
    chacha1 = MakeItem(this, "chacha1", QStringLiteral("Движени3"));
    dancehop1 = MakeItem(this, "dancehop1", QStringLiteral("Движение4"));
    l1 = MakeItem(this, "l1", QStringLiteral("l"));
    N3 = MakeItem(this, "N3", QStringLiteral("-"));
    N11 = MakeItem(this, "N11", QStringLiteral("1"));
    N23 = MakeItem(this, "N23", QStringLiteral("2"));
    N32 = MakeItem(this, "N32", QStringLiteral("3"));
    dances->addActions({N31, ballet1, chacha1, dancehop1, l1, N3, N11, N23, N32});

    QMenu* view = MakeDropDown(MainMenu1, "N4", QStringLiteral("вид"));
    N4 = view->menuAction();
    N5 = MakeItem(this, "N5", QStringLiteral("панель инструментов"));
    N5->setCheckable(true);
    N5->setChecked(true);
    N6 = MakeItem(this, "N6", QStringLiteral("вращение против часовой"));
    N7 = MakeItem(this, "N7", QStringLiteral("вращение  по часовой "));
    view->addActions({N5, N6, N7});
    ApplyMenuDefaults(MainMenu1);
    menuFocus_ = new MenuBarFocus(MainMenu1);

    // A drop-down's click is its opening.
    connect(load, &QMenu::aboutToShow, this, [this] { Guarded([this] { N1Click(N1); }); });
    ConnectClick(N2, &TfrmGL::N2Click);
    ConnectClick(NSmooth, &TfrmGL::NSmoothClick);
    ConnectClick(N31, &TfrmGL::N31Click);
    ConnectClick(ballet1, &TfrmGL::ballet1Click);
    ConnectClick(chacha1, &TfrmGL::chacha1Click);
    ConnectClick(dancehop1, &TfrmGL::dancehop1Click);
    ConnectClick(l1, &TfrmGL::l1Click);
    ConnectClick(N11, &TfrmGL::N11Click);
    ConnectClick(N23, &TfrmGL::N23Click);
    ConnectClick(N32, &TfrmGL::N32Click);
    ConnectClick(N5, &TfrmGL::N5Click);
    ConnectClick(N6, &TfrmGL::N6Click);
    ConnectClick(N7, &TfrmGL::N7Click);
}

void TfrmGL::ConnectClick(QAction* item, void (TfrmGL::*handler)(QObject*)) {
    connect(item, &QAction::triggered, this, [this, item, handler] {
        // Qt has already toggled a checkable item's mark; the mark is the handler's to
        // set, so it is put back first.
        if (item->isCheckable()) item->setChecked(!item->isChecked());
        Guarded([this, item, handler] { (this->*handler)(item); });
    });
}

void TfrmGL::BuildPanel() {
    // A child of the client area, so that showing and hiding it never resizes the
    // picture, with a native window of its own: the GL window would cover any other.
    // Only the panel's: the menu bar and the client area stay plain widgets.
    Panel1 = new QWidget(clientArea_);
    Panel1->setAttribute(Qt::WA_DontCreateNativeAncestors);
    Panel1->setAttribute(Qt::WA_NativeWindow);
    Panel1->installEventFilter(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The button face of the desktop, not the black the GL area has for its background.
    QPalette face = Panel1->palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    Panel1->setPalette(face);
    Panel1->setAutoFillBackground(true);
    // Presses and moves over the panel are the panel's, not the picture's.
    Panel1->setAttribute(Qt::WA_NoMousePropagation);
    Panel1->setGeometry(0, 0, clientArea_->width(), 41);
    Panel1->hide();

    Edit1 = MakeEdit(Panel1, "Edit1", 0, 41, "0");
    Edit2 = MakeEdit(Panel1, "Edit2", 48, 33, "0");
    Edit3 = MakeEdit(Panel1, "Edit3", 88, 41, "0");
    Edit4 = MakeEdit(Panel1, "Edit4", 168, 41, "1");
    Edit5 = MakeEdit(Panel1, "Edit5", 216, 41, "1");
    Edit6 = MakeEdit(Panel1, "Edit6", 264, 33, "1");
    Edit7 = MakeEdit(Panel1, "Edit7", 320, 121, "0");
}

// The menu bar on top, the GL area below it in the rest of the window. Laid out by
// hand: a layout would move a client area of no height out of sight instead of
// giving it that height.
void TfrmGL::LayOutClientArea() {
    const int menuHeight = MainMenu1->heightForWidth(width());
    MainMenu1->setGeometry(0, 0, width(), menuHeight);
    clientArea_->setGeometry(0, menuHeight, width(), std::max(0, height() - menuHeight));
    DockPanel();
}

void TfrmGL::DockPanel() {
    Panel1->resize(clientArea_->width(), 41);
}
