/*
 * Checks how long SecondTick waits before its next tick, and that the shared ticker really fires
 * in each new second, a few milliseconds after the turn.
 */
#include "common/clock.h"
#include "common/secondtick.h"

#include <QSignalSpy>
#include <QTest>

class SecondTickTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void msToNextSecond_data();
    void msToNextSecond();
    void ticksJustAfterTheSecondTurns();
};

// The expected delay is the time left to the next whole second plus 5 ms. At 500 ms past the
// second that is 500 + 5 = 505. For -1 the remainder is taken downward to 999, so the delay is 1 +
// 5 = 6.
void SecondTickTest::msToNextSecond_data()
{
    QTest::addColumn<qint64>("now");
    QTest::addColumn<int>("ms");
    QTest::newRow("on the turn") << qint64(1'765'000'000'000) << 1005;
    QTest::newRow("just after the tick") << qint64(1'765'000'000'005) << 1000;
    QTest::newRow("half way") << qint64(1'765'000'000'500) << 505;
    QTest::newRow("last millisecond") << qint64(1'765'000'000'999) << 6;
    QTest::newRow("before 1970") << qint64(-1) << 6;
}

void SecondTickTest::msToNextSecond()
{
    QFETCH(qint64, now);
    QFETCH(int, ms);
    QCOMPARE(SecondTick::msToNextSecond(now), ms);
}

void SecondTickTest::ticksJustAfterTheSecondTurns()
{
    // On the system clock: every tick comes in a second of its own, never before the turn.
    QList<lapora::DateTimeMs> ticks;
    connect(&SecondTick::shared(), &SecondTick::tick, this, [&ticks] { ticks.append(Clock::now()); });
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 3, 5000);
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        // The 5 ms margin shows up here as a remainder of at least 5 within each second.
        QVERIFY2(ticks[i] % 1000 >= 5, qPrintable(QString::number(ticks[i] % 1000)));
        if (i > 0)
            QCOMPARE(ticks[i] / 1000 - ticks[i - 1] / 1000, qint64(1));
    }
}

QTEST_GUILESS_MAIN(SecondTickTest)
#include "tst_secondtick.moc"
