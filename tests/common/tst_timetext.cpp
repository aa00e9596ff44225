/*
 * Checks TimeText's time, date and number texts, and the conversions of DateTimeMs, a count of
 * milliseconds from a base date at which fromQDate gives 0. In formats each table row names a
 * style word, and that word picks which formatting call turns the millisecond value into text.
 */
#include "common/timetext.h"
#include "common/timevalue.h"

#include <QDate>
#include <QDateTime>
#include <QTest>

using namespace lapora;

class TimeTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formats_data();
    void formats();
    void dateTimeRoundTrip();
    void rampTime();
    void czechTexts();
};

// Values are built with hms(h, m, s, ms). The rows show that lap drops the hours, total shows the
// hour of the day (25 h gives "01"), and the sort key keeps hours past 24. Hundredths are cut off,
// not rounded: 41.129 gives "41.12". Zeros::Display drops the leading zero of the first field.
void TimeTextTest::formats_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("expected");

    QTest::newRow("lap keyed") << "lap" << qint64(hms(0, 0, 41, 123)) << "00:41.123";
    QTest::newRow("lap display") << "lapD" << qint64(hms(0, 1, 2, 5)) << "1:02.005";
    QTest::newRow("lap drops hours") << "lap" << qint64(hms(2, 3, 4, 5)) << "03:04.005";
    QTest::newRow("hundredths truncate") << "lapH" << qint64(hms(0, 0, 41, 129)) << "00:41.12";
    QTest::newRow("hundredths display") << "lapHD" << qint64(hms(0, 0, 9, 999)) << "0:09.99";
    QTest::newRow("minutes seconds") << "ms" << qint64(hms(0, 5, 7, 900)) << "05:07";
    QTest::newRow("total keyed") << "total" << qint64(hms(1, 2, 3, 4)) << "01:02:03.004";
    QTest::newRow("total hours of day") << "total" << qint64(hms(25, 0, 0)) << "01:00:00.000";
    QTest::newRow("total hundredths") << "totalH" << qint64(hms(0, 7, 3, 509)) << "00:07:03.50";
    QTest::newRow("sort key past 24 h") << "key" << qint64(hms(25, 0, 0)) << "25:00:00.000";
    QTest::newRow("sort key example") << "key" << qint64(hms(0, 7, 3, 500)) << "00:07:03.500";
    QTest::newRow("missing time") << "lap" << qint64(kMissingTime) << "11:11.111";
    QTest::newRow("long time") << "long" << qint64(hms(0, 0, 1)) << "0:00:01";
    QTest::newRow("long time afternoon") << "long" << qint64(hms(14, 5, 9, 999)) << "14:05:09";
    QTest::newRow("hh:mm:ss") << "hhmmss" << qint64(hms(1, 0, 0)) << "01:00:00";
    // A negative value is shown as zero, with no minus sign.
    QTest::newRow("negative shows zero") << "lap" << qint64(-5) << "00:00.000";
}

void TimeTextTest::formats()
{
    QFETCH(QString, style);
    QFETCH(qint64, ms);
    QFETCH(QString, expected);
    QString got;
    using TimeText::Zeros;
    // An unknown style leaves got empty, so the comparison fails.
    if (style == "lap")
        got = TimeText::lap(ms);
    else if (style == "lapD")
        got = TimeText::lap(ms, Zeros::Display);
    else if (style == "lapH")
        got = TimeText::lapHundredths(ms);
    else if (style == "lapHD")
        got = TimeText::lapHundredths(ms, Zeros::Display);
    else if (style == "ms")
        got = TimeText::minutesSeconds(ms);
    else if (style == "total")
        got = TimeText::total(ms);
    else if (style == "totalH")
        got = TimeText::totalHundredths(ms);
    else if (style == "key")
        got = TimeText::sortKeyTotal(ms);
    else if (style == "long")
        got = TimeText::longTime(ms);
    else if (style == "hhmmss")
        got = TimeText::hoursMinutesSeconds(ms);
    QCOMPARE(got, expected);
}

void TimeTextTest::dateTimeRoundTrip()
{
    // Each day adds kMsPerDay, so a date two days after the base gives 2 × kMsPerDay.
    QCOMPARE(fromQDate(QDate(1899, 12, 30)), DateTimeMs(0));
    QCOMPARE(fromQDate(QDate(1900, 1, 1)), DateTimeMs(2 * kMsPerDay));
    const QDateTime dt(QDate(2026, 12, 31), QTime(23, 59, 59, 999));
    const DateTimeMs v = fromQDateTime(dt);
    QCOMPARE(toQDateTime(v), dt);
    QCOMPARE(timeOfDay(v), hms(23, 59, 59, 999));
    QCOMPARE(toQDate(dateOnly(v)), QDate(2026, 12, 31));
    // Before the base date the time of day stays positive.
    QCOMPARE(timeOfDay(-1), kMsPerDay - 1);
    QCOMPARE(dayNumber(-1), qint64(-1));
}

// The seconds come from the day difference times 86400 plus 36000 for 10:00. fromRampTime adds the
// 250 ms, and rampSeconds drops them again.
void TimeTextTest::rampTime()
{
    // 2024-05-01 10:00:00 counted as local seconds since 1970.
    const quint32 seconds
        = quint32(QDate(2024, 5, 1).toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400u + 36000u;
    const DateTimeMs v = fromRampTime(seconds, 250);
    QCOMPARE(toQDate(v), QDate(2024, 5, 1));
    QCOMPARE(timeOfDay(v), hms(10, 0, 0, 250));
    QCOMPARE(rampSeconds(v), seconds);
}

void TimeTextTest::czechTexts()
{
    QCOMPARE(TimeText::shortDate(QDate(2026, 3, 5)), QStringLiteral("5.3.2026"));
    QCOMPARE(TimeText::weekdayName(QDate(2026, 12, 13)), QStringLiteral("Neděle"));
    QCOMPARE(TimeText::weekdayName(QDate(2026, 12, 14)), QStringLiteral("Pondělí"));
    // countdown takes whole seconds: 65 is 1 min 5 s, giving "01:05".
    QCOMPARE(TimeText::countdown(65), QStringLiteral("01:05"));
    // Thousands are grouped with a no-break space, the decimal mark is a comma, and the text is
    // padded to the asked number of decimals: 1234.5 with 2 gives "1 234,50".
    QCOMPARE(TimeText::czechNumber(1234.5, 2), QStringLiteral("1\u00A0234,50"));
    QCOMPARE(TimeText::czechNumber(0, 2), QStringLiteral("0,00"));
    QCOMPARE(TimeText::czechNumber(-1234567, 0), QStringLiteral("-1\u00A0234\u00A0567"));
    QCOMPARE(TimeText::dateAndTime(fromQDate(QDate(2026, 1, 2)) + hms(3, 4, 5, 6)),
        QStringLiteral("02.01.2026 03:04:05.006"));
}

QTEST_GUILESS_MAIN(TimeTextTest)
#include "tst_timetext.moc"
