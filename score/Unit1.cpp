/*
 * Builds a frameless score window in fixed pixel positions and keeps its number label in step with
 * ScoreCounter, which this code reads but does not change. The constructor makes the children with
 * the window as parent, which destroys them with it, then connects the button and the timer and
 * starts the timer. Both handlers write the counter into the same label; the timer's also moves
 * the slider down by one.
 */
#include "Unit1.h"

#include "Application.h"
#include "frmMain.h"

#include <QProxyStyle>

TForm1* Form1 = nullptr;

namespace {

QFont SansSerif(int pixelHeight) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

// A track bar's thumb length is its extent across the bar; in Qt's styles that is the
// slider control's thickness.
class ThumbLengthStyle : public QProxyStyle {
public:
    explicit ThumbLengthStyle(int length) : length_(length) {}

    // One metric is replaced; the rest go on to the base style, so the slider otherwise looks
    // native.
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_SliderControlThickness) return length_;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int length_;
};

} // namespace

TForm1::TForm1() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setFont(SansSerif(11));
    move(1361, 149);
    setFixedSize(602, 636);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    Label1 = new QLabel(QStringLiteral("Очки"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(80, 24, 25, 13);
    Label1->adjustSize(); // labels size themselves to their text

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(SansSerif(27));
    Label2->setGeometry(32, 56, 6, 32);

    Button1 = new QPushButton(QStringLiteral("Показать количество набраных очков"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(56, 136, 217, 25);

    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setGeometry(72, 88, 150, 45);
    TrackBar1->setRange(0, 10);
    TrackBar1->setValue(5);
    TrackBar1->setSingleStep(5);
    TrackBar1->setPageStep(2);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setTickInterval(1);
    // QWidget::setStyle takes no ownership, so the window is made the style's parent to have it
    // deleted.
    auto* thumb = new ThumbLengthStyle(10);
    thumb->setParent(this);
    TrackBar1->setStyle(thumb);

    setTabOrder(Button1, TrackBar1);
    connect(Button1, &QPushButton::clicked, this,
            [this] { Guarded([this] { Button1Click(Button1); }); });
    connect(Timer1, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(Timer1); }); });
    // The first tick comes after a second: until then, or a click, Label2 is empty. From 5 the
    // slider, if left alone, reaches 0 on the fifth tick.
    Timer1->start(1000);
}

void TForm1::Timer1Timer(QObject*) {
    Label2->setText(QString::number(ScoreCounter));
    // No layout manages the label, so without this a longer number would be cut off at the old
    // width.
    Label2->adjustSize();
    // The slider clamps to its range, so the position stops at 0.
    TrackBar1->setValue(TrackBar1->value() - 1);
}

void TForm1::Button1Click(QObject*) {
    Label2->setText(QString::number(ScoreCounter));
    Label2->adjustSize();
}
