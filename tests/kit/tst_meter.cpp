// The progress bar of a pass: moves shown once per frame, the end of the range and Show() at once,
// and the bar where its pass stood when the meter ends.
#include "kit/ProgressMeter.h"

#include <QApplication>
#include <QProgressBar>
#include <QtTest>

namespace {

// A frame no test outlasts: only the first move, the end of the range and Show() reach the bar.
constexpr std::chrono::hours kLongFrame{1};

} // namespace

class MeterTest : public QObject {
    Q_OBJECT

private slots:
    void movesWithinAFrameWaitForShowOrTheEnd()
    {
        QProgressBar bar;
        kit::ProgressMeter meter(&bar);
        meter.SetFrame(kLongFrame);
        meter.SetRange(5);
        QCOMPARE(bar.maximum(), 5);
        QCOMPARE(bar.value(), 0);
        meter.Step();
        QCOMPARE(bar.value(), 1); // the pass's first move shows
        meter.Step();
        meter.Step();
        QCOMPARE(bar.value(), 1);
        QCOMPARE(meter.Position(), 3);
        meter.Show();
        QCOMPARE(bar.value(), 3);
        meter.Step();
        QCOMPARE(bar.value(), 3);
        meter.Step();
        QCOMPARE(bar.value(), 5); // the end of the range shows at once
        meter.MoveNow(0);
        QCOMPARE(bar.value(), 0);
    }

    void aFrameOfZeroShowsEveryMove()
    {
        QProgressBar bar;
        kit::ProgressMeter meter(&bar);
        meter.SetFrame(std::chrono::milliseconds(0));
        meter.SetRange(30);
        QList<int> values;
        connect(&bar, &QProgressBar::valueChanged, &bar, [&values](int v) { values << v; });
        for (int position : {1, 2, 29, 1})
            meter.Move(position);
        QCOMPARE(values, QList<int>({1, 2, 29, 1}));
    }

    void anEmptyPassKeepsABarAtZeroAndAPositionBeyondShowsFull()
    {
        QProgressBar bar;
        kit::ProgressMeter meter(&bar);
        meter.SetRange(0);
        QCOMPARE(bar.minimum(), 0);
        QCOMPARE(bar.maximum(), 1); // not 0..0, which would make a busy indicator of it
        QCOMPARE(bar.value(), 0);
        meter.MoveNow(7);
        QCOMPARE(bar.value(), 1);
        QCOMPARE(meter.Position(), 7);
    }

    void theMetersEndShowsWhereThePassStood()
    {
        QProgressBar bar;
        {
            kit::ProgressMeter meter(&bar);
            meter.SetFrame(kLongFrame);
            meter.SetRange(10);
            meter.Step();
            meter.Step();
            QCOMPARE(bar.value(), 1);
        }
        QCOMPARE(bar.value(), 2);
    }

    void aBarClosedUnderThePassIsLeftAlone()
    {
        auto* bar = new QProgressBar;
        kit::ProgressMeter meter(bar);
        meter.SetRange(3);
        delete bar;
        meter.Step();
        meter.Show();
        meter.MoveNow(0);
        QCOMPARE(meter.Bar(), nullptr);
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MeterTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_meter.moc"
