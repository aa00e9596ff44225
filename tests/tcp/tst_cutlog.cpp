#include "tcp/cutlog.h"

#include <QTest>

// A flood makes thousands of cuts of one cause; the log gets a line per cause and, when the cause
// goes on after the quiet interval, one more line with the count of the cuts in between.
class TestCutLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneLinePerCause()
    {
        CutLog log;
        int suppressed = -1;
        QVERIFY(log.note(QStringLiteral("idle"), 0, &suppressed));
        QCOMPARE(suppressed, 0);
        for (int i = 1; i <= 1000; ++i)
            QVERIFY(!log.note(QStringLiteral("idle"), i * 10));
        // Another cause has its own line.
        QVERIFY(log.note(QStringLiteral("full"), 5000));
        QVERIFY(!log.note(QStringLiteral("full"), 5001));
        // Just before the quiet interval has passed: still counted only.
        QVERIFY(!log.note(QStringLiteral("idle"), CutLog::kQuietMs - 1));
        QVERIFY(log.note(QStringLiteral("idle"), CutLog::kQuietMs, &suppressed));
        QCOMPARE(suppressed, 1001);
        QVERIFY(!log.note(QStringLiteral("idle"), CutLog::kQuietMs + 1));
        QCOMPARE(log.count(QStringLiteral("idle")), 1004);
        QCOMPARE(log.count(QStringLiteral("full")), 2);
        QCOMPARE(log.count(QStringLiteral("unsent")), 0);
        log.clear();
        QVERIFY(log.note(QStringLiteral("idle"), CutLog::kQuietMs + 2));
    }
};

QTEST_GUILESS_MAIN(TestCutLog)
#include "tst_cutlog.moc"
