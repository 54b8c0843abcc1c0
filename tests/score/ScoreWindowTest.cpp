// The score window: hidden, borderless, laid out as stored, with a label that shows
// the counter from the first tick on and a track bar that each tick moves down to 0.

#include "Application.h"
#include "FloatingPoint.h"
#include "Unit1.h"
#include "frmMain.h"

#include <QStyle>
#include <QtTest>

// Each test builds its own form, so the track bar starts again at 5; ScoreCounter is global and
// carries over from test to test.
class ScoreWindowTest : public QObject {
    Q_OBJECT

private slots:
    void isHiddenBorderlessAndLaidOutAsStored() {
        TForm1 form;
        QVERIFY(!form.isVisible());
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(form.pos(), QPoint(1361, 149));
        QCOMPARE(form.size(), QSize(602, 636));
        QCOMPARE(form.Label1->text(), QStringLiteral("Очки"));
        QCOMPARE(form.Label1->pos(), QPoint(80, 24));
        QCOMPARE(form.Label1->size(), form.Label1->sizeHint()); // sized to its text
        QCOMPARE(form.Label2->font().pixelSize(), 27);
        QCOMPARE(form.Button1->text(), QStringLiteral("Показать количество набраных очков"));
        QCOMPARE(form.Button1->geometry(), QRect(56, 136, 217, 25));
        QCOMPARE(form.TrackBar1->geometry(), QRect(72, 88, 150, 45));
        QCOMPARE(form.TrackBar1->orientation(), Qt::Horizontal);
        QCOMPARE(form.TrackBar1->minimum(), 0);
        QCOMPARE(form.TrackBar1->maximum(), 10);
        QCOMPARE(form.TrackBar1->value(), 5);
        QCOMPARE(form.TrackBar1->singleStep(), 5);
        QCOMPARE(form.TrackBar1->pageStep(), 2);
        QCOMPARE(form.TrackBar1->tickPosition(), QSlider::TicksBelow);
        QCOMPARE(form.TrackBar1->tickInterval(), 1);
        QCOMPARE(form.TrackBar1->style()->pixelMetric(QStyle::PM_SliderControlThickness, nullptr,
                                                      form.TrackBar1),
                 10);
        QVERIFY(form.Timer1->isActive());
        QCOMPARE(form.Timer1->interval(), 1000);
    }

    void labelIsEmptyUntilTheFirstTickAndTheTrackBarFallsToZero() {
        TForm1 form;
        QCOMPARE(form.Label2->text(), QString());
        // From the stored 5, five ticks reach 0; the two further zeros check that more ticks leave
        // the bar at its minimum.
        const int expected[] = {4, 3, 2, 1, 0, 0, 0};
        for (int position : expected) {
            // Calling the handler directly needs no waiting, and with no event loop running here
            // the timer adds no ticks of its own.
            form.Timer1Timer(form.Timer1);
            QCOMPARE(form.Label2->text(), QStringLiteral("0"));
            QCOMPARE(form.Label2->size(), form.Label2->sizeHint());
            QCOMPARE(form.TrackBar1->value(), position);
        }
    }

    // Starting from the maximum shows that a tick takes one off the current position, 10 to 9,
    // whatever the stored start.
    void ticksCountDownFromAHigherPosition() {
        TForm1 form;
        form.TrackBar1->setValue(10);
        form.Timer1Timer(form.Timer1);
        QCOMPARE(form.TrackBar1->value(), 9);
    }

    void buttonShowsTheCounterAndLeavesTheTrackBar() {
        TForm1 form;
        // A value other than 0 proves that the click reads the counter, and a negative one that
        // the sign is shown.
        ScoreCounter = -42;
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(form.Label2->text(), QStringLiteral("-42"));
        QCOMPARE(form.TrackBar1->value(), 5);
        // Other tests expect the label to read 0, so the shared counter is put back.
        ScoreCounter = 0;
    }

    void theTimerTicksWhileTheWindowIsHidden() {
        TForm1 form;
        // Runs the event loop until the timer's first tick moves the bar from 5 to 4; 3000 ms
        // leaves ample room for the 1000 ms interval.
        QTRY_COMPARE_WITH_TIMEOUT(form.TrackBar1->value(), 4, 3000);
        QCOMPARE(form.Label2->text(), QStringLiteral("0"));
        QVERIFY(!form.isVisible());
    }
};

int main(int argc, char** argv) {
    SetFloatingPointControl();
    // Qt needs the application object before the first widget is built.
    TApplication application(argc, argv);
    ScoreWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScoreWindowTest.moc"
