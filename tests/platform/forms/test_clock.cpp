// The one clock and its timers, driven by hand: no test waits on the wall clock.

#include "platform/base/seamfixture.h"
#include "platform/forms/clock.h"

#include <QTest>
#include <stdexcept>

using namespace vlt::forms;

class ClockTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test, so each starts on the manual clock at 1000 and no advance carries
    // over from an earlier test.
    void init() { Clock::UseManual(1000); }
    void cleanupTestCase() { Clock::UseReal(); }

    void tickCountFollowsTheManualClock()
    {
        QCOMPARE(Clock::TickCount(), 1000u);
        Clock::Advance(250);
        QCOMPARE(Clock::TickCount(), 1250u);
    }

    void tickCountWrapsLikeTheSystemCounter()
    {
        // Adding 0x20 to 0xFFFFFFF0 passes 2^32 and lands on 0x10.
        Clock::UseManual(0xFFFFFFF0u);
        const quint32 start = Clock::TickCount();
        Clock::Advance(0x20);
        QCOMPARE(Clock::TickCount(), 0x10u);
        QCOMPARE(quint32(Clock::TickCount() - start), 0x20u);   // differences survive the wrap
    }

    void timerFiresAtEachInterval_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("advance");
        QTest::addColumn<int>("fired");
        // Over 35 ms the timer is due at 10, 20 and 30, so it fires 3 times. A tick that is
        // exactly due counts, and 9 ms is one short of the first firing.
        QTest::newRow("10 ms over 35") << 10 << true << 35 << 3;
        QTest::newRow("exactly due") << 10 << true << 10 << 1;
        QTest::newRow("just before") << 10 << true << 9 << 0;
        QTest::newRow("disabled") << 10 << false << 100 << 0;
        // Even when enabled, a zero interval never fires.
        QTest::newRow("interval 0 never fires") << 0 << true << 100 << 0;
    }

    void timerFiresAtEachInterval()
    {
        QFETCH(int, interval);
        QFETCH(bool, enabled);
        QFETCH(int, advance);
        QFETCH(int, fired);
        FormTimer timer(nullptr, interval);
        int count = 0;
        connect(&timer, &FormTimer::Timer, this, [&] { ++count; });
        timer.SetEnabled(enabled);
        // The firings happen inside Advance itself, so the count is final when it returns and
        // nothing waits on an event loop.
        Clock::Advance(quint32(advance));
        QCOMPARE(count, fired);
    }

    void timersFireInTimeOrderAtTheirOwnTick()
    {
        FormTimer fast(nullptr, 10), slow(nullptr, 25);
        QList<QPair<char, quint32>> log;
        connect(&fast, &FormTimer::Timer, this, [&] { log.append({'f', Clock::TickCount()}); });
        connect(&slow, &FormTimer::Timer, this, [&] { log.append({'s', Clock::TickCount()}); });
        fast.SetEnabled(true);
        slow.SetEnabled(true);
        Clock::Advance(50);
        // Fast is due at every tenth tick and slow at 1025 and 1050. At the 1050 tie, slow was
        // rearmed when it fired at 1025 and fast when it fired at 1040, so slow fires first.
        const QList<QPair<char, quint32>> expected{{'f', 1010}, {'f', 1020}, {'s', 1025}, {'f', 1030},
                                                   {'f', 1040}, {'s', 1050}, {'f', 1050}};
        // At a tie the timer armed first fires first.
        QCOMPARE(log, expected);
    }

    void handlerThatDisablesItsTimerStopsIt()
    {
        FormTimer timer(nullptr, 10);
        int count = 0;
        connect(&timer, &FormTimer::Timer, this, [&] {
            // Disabling the timer from its own handler on the second firing ends it within the
            // same advance; without that, 100 ms would give 10 firings.
            if (++count == 2)
                timer.SetEnabled(false);
        });
        timer.SetEnabled(true);
        Clock::Advance(100);
        QCOMPARE(count, 2);
    }

    void changingTheIntervalRestartsIt()
    {
        FormTimer timer(nullptr, 10);
        int count = 0;
        connect(&timer, &FormTimer::Timer, this, [&] { ++count; });
        timer.SetEnabled(true);
        // Setting an interval equal to the current one still restarts the count from now.
        Clock::Advance(8);
        timer.SetInterval(10);      // restarts: due at 18, not 10
        Clock::Advance(8);
        QCOMPARE(count, 0);
        Clock::Advance(2);
        QCOMPARE(count, 1);
    }

    void throwingHandlerIsReportedAndTheTimerGoesOn()
    {
        fixture::Reports log;
        FormTimer timer(nullptr, 10);
        int count = 0;
        connect(&timer, &FormTimer::Timer, this, [&] {
            ++count;
            // Each throw is reported and the timer keeps its schedule: 30 ms gives 3 firings and 3
            // errors.
            throw std::runtime_error("tick failed");
        });
        timer.SetEnabled(true);
        Clock::Advance(30);
        QCOMPARE(count, 3);
        QCOMPARE(log.Errors().size(), 3);
        QVERIFY(log.Errors()[0].contains(QStringLiteral("tick failed")));
    }

    void deletedTimerNeverFires()
    {
        int count = 0;
        auto *timer = new FormTimer(nullptr, 10);
        connect(timer, &FormTimer::Timer, this, [&] { ++count; });
        timer->SetEnabled(true);
        delete timer;
        // After the delete, advancing past five due ticks calls no handler.
        Clock::Advance(50);
        QCOMPARE(count, 0);
    }
};

QTEST_MAIN(ClockTest)
#include "test_clock.moc"
