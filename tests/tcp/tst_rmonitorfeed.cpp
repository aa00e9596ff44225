/*
 * Checks the RMonitor-style text feed: RMonitorRecords formats single records, each ending in CR
 * LF, and RMonitorFeed turns a RaceState and RaceData into records, first the whole state and
 * afterwards only what changed. A second identical update sends nothing, so the feed keeps what it
 * last sent; tests therefore prime it with one update before editing the data. The helpers split
 * the bytes into lines without their CR and take each record's kind, the text before its first
 * comma. Race builds the running three-kart race most tests start from.
 */
#include "race/racedata.h"
#include "race/racestate.h"
#include "tcp/rmonitorfeed.h"
#include "tcp/rmonitorrecords.h"

#include <QDateTime>
#include <QTest>

using namespace lapora;

namespace {

DateTimeMs at(const char *text)
{
    // Turns ISO text with milliseconds into DateTimeMs for the fixtures.
    return fromQDateTime(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs));
}

QStringList lines(const QByteArray &bytes)
{
    QStringList out;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        // Splitting on LF leaves each line's CR, which chopped(1) drops; the empty piece after the
        // last LF is skipped.
        out.append(QString::fromUtf8(line.chopped(1)));
    }
    return out;
}

QStringList kinds(const QByteArray &bytes)
{
    QStringList out;
    for (const QString &line : lines(bytes))
        out.append(line.section(u',', 0, 0));
    return out;
}

// A running race: kart 1 with laps of 30 s and 31 s, kart 2 with one lap of 29 s, kart 3 on its
// zero lap.
struct Race {
    Race()
    {
        state.RaceRunning = true;
        state.RaceId = QStringLiteral("20260620170000");
        state.RaceNumber = 4;
        state.StartTime = at("2026-06-20T17:00:00.000");
        // A race of 10 minutes from its start.
        state.PlannedEnd = state.StartTime + 10 * 60 * 1000;
        state.RaceLaps = RaceData::kMaxLap;
        state.LapLength = 850;
        data.DriverName[1] = QStringLiteral("Jan Novák");
        data.DriverName[2] = QStringLiteral("Eva \"Rychlá\" Černá");
        for (const auto &[kart, laps] :
            QList<QPair<int, QList<Ms>>> { { 1, { 2000, 30000, 31000 } }, { 2, { 3000, 29000 } }, { 3, { 4000 } } })
            for (int lap = 0; lap < laps.size(); ++lap)
                data.setLap(lap, kart, laps[lap]);
    }
    RaceState state;
    RaceData data;
};

} // namespace

class TestRMonitorFeed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void records_data();
    void records();
    void fullStateListsEveryKart();
    void lapSendsPassingAndChangedPositions();
    void editsResendTheFullState_data();
    void editsResendTheFullState();
    void heartbeat_data();
    void heartbeat();
};

void TestRMonitorFeed::records_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("expected");
    const DateTimeMs t = at("2026-01-05T16:36:08.250");
    // The date prints as day, month name and two-digit year.
    QTest::newRow("reset") << RMonitorRecords::reset(t) << QByteArray("$I,\"16:36:08.250\",\"05 Jan 26\"\r\n");
    QTest::newRow("run") << RMonitorRecords::run(12, QStringLiteral("Kartarena"))
                         << QByteArray("$B,12,\"Kartarena\"\r\n");
    QTest::newRow("length") << RMonitorRecords::setting(
        QStringLiteral("TRACKLENGTH"), RMonitorRecords::lengthText(1050))
                            << QByteArray("$E,\"TRACKLENGTH\",\"1.050\"\r\n");
    // The last word becomes the last name and the rest the first name, in UTF-8 bytes.
    QTest::newRow("name split, UTF-8") << RMonitorRecords::competitor(7, QStringLiteral("Jan Petr Dvořák"))
                                       << QByteArray(
                                              "$A,\"7\",\"7\",7,\"Jan Petr\",\"Dvo\xc5\x99\xc3\xa1k\",\"\",1\r\n");
    QTest::newRow("one word is a last name") << RMonitorRecords::competitorExtended(12, QStringLiteral("Pepa"))
                                             << QByteArray("$COMP,\"12\",\"12\",1,\"\",\"Pepa\",\"\",\"\"\r\n");
    // A double quote becomes an apostrophe and the line break drops out, so Y is taken as the last
    // name.
    QTest::newRow("quote and line break replaced") << RMonitorRecords::competitor(3, QStringLiteral("Al \"X\"\r\nY"))
                                                   << QByteArray("$A,\"3\",\"3\",3,\"Al 'X'\",\"Y\",\"\",1\r\n");
    // $G is position, kart, laps and total time: 3723004 ms is 1 h 2 min 3 s 4 ms.
    QTest::newRow("position") << RMonitorRecords::position(2, 9, 14, 3723004)
                              << QByteArray("$G,2,\"9\",14,\"01:02:03.004\"\r\n");
    QTest::newRow("best lap") << RMonitorRecords::bestLap(1, 9, 3, 29999)
                              << QByteArray("$H,1,\"9\",3,\"00:00:29.999\"\r\n");
    // $J is the kart, its lap time and its total time.
    QTest::newRow("passing") << RMonitorRecords::passing(9, 30001, 95000)
                             << QByteArray("$J,\"9\",\"00:00:30.001\",\"00:01:35.000\"\r\n");
    // $F is laps to go, time to go (61999 ms shown as 00:01:01, milliseconds dropped), time of
    // day, elapsed time and the flag text.
    QTest::newRow("heartbeat") << RMonitorRecords::heartbeat(3, 61999, t, 3600000, QStringLiteral("Green "))
                               << QByteArray("$F,3,\"00:01:01\",\"16:36:08\",\"01:00:00\",\"Green \"\r\n");
}

void TestRMonitorFeed::records()
{
    QFETCH(QByteArray, record);
    QFETCH(QByteArray, expected);
    QCOMPARE(record, expected);
}

void TestRMonitorFeed::fullStateListsEveryKart()
{
    Race race;
    RMonitorFeed feed;
    const QByteArray full = feed.update(race.state, race.data, QStringLiteral("Kartarena"), race.state.StartTime);
    // The first update of a new feed equals the full state.
    QCOMPARE(full, feed.fullState(race.state, race.data, QStringLiteral("Kartarena"), race.state.StartTime));
    // Kart 3 has no lap: listed, but neither ranked nor with a best lap.
    QCOMPARE(kinds(full),
        QStringList(
            { "$I", "$B", "$C", "$E", "$E", "$A", "$COMP", "$A", "$COMP", "$A", "$COMP", "$G", "$G", "$H", "$H" }));
    const QStringList l = lines(full);
    QCOMPARE(l[1], QStringLiteral("$B,4,\"Kartarena\""));
    QCOMPARE(l[3], QStringLiteral("$E,\"TRACKNAME\",\"Kartarena\""));
    QCOMPARE(l[4], QStringLiteral("$E,\"TRACKLENGTH\",\"0.850\""));
    QCOMPARE(l[7], QStringLiteral("$A,\"2\",\"2\",2,\"Eva 'Rychlá'\",\"Černá\",\"\",1"));
    // Totals include the zero pass: kart 1 has 2 + 30 + 31 = 63 s yet leads kart 2 (3 + 29 = 32
    // s), having more laps.
    QCOMPARE(l[11], QStringLiteral("$G,1,\"1\",2,\"00:01:03.000\""));
    QCOMPARE(l[12], QStringLiteral("$G,2,\"2\",1,\"00:00:32.000\""));
    // $H ranks best laps: kart 2's 29 s first, then kart 1's 30 s, both on lap 1.
    QCOMPARE(l[13], QStringLiteral("$H,1,\"2\",1,\"00:00:29.000\""));
    QCOMPARE(l[14], QStringLiteral("$H,2,\"1\",1,\"00:00:30.000\""));
    // Nothing changed: nothing to send.
    QVERIFY(feed.update(race.state, race.data, QStringLiteral("Kartarena"), race.state.StartTime).isEmpty());
}

void TestRMonitorFeed::lapSendsPassingAndChangedPositions()
{
    Race race;
    RMonitorFeed feed;
    const QString track = QStringLiteral("Kartarena");
    feed.update(race.state, race.data, track, race.state.StartTime);

    // Kart 3's first lap (28 s, the race's best) and kart 2's second (28.5 s) in one reply: kart 2
    // (2 laps, 60.5 s) goes ahead of kart 1 (2 laps, 63 s), kart 3 is third.
    race.data.setLap(1, 3, 28000);
    // Kart 3 now totals 4 + 28 = 32 s and kart 2 3 + 29 + 28.5 = 60.5 s, so kart 3's passing is
    // sent first.
    race.data.setLap(2, 2, 28500);
    // Every kart's rank changed, so all three $G and all three $H lines follow the passings.
    const QStringList l = lines(feed.update(race.state, race.data, track, race.state.StartTime));
    QCOMPARE(l,
        QStringList({
            // The passings in the order they happened (by total time).
            "$J,\"3\",\"00:00:28.000\",\"00:00:32.000\"",
            "$J,\"2\",\"00:00:28.500\",\"00:01:00.500\"",
            "$G,1,\"2\",2,\"00:01:00.500\"",
            "$G,2,\"1\",2,\"00:01:03.000\"",
            "$G,3,\"3\",1,\"00:00:32.000\"",
            "$H,1,\"3\",1,\"00:00:28.000\"",
            "$H,2,\"2\",2,\"00:00:28.500\"",
            "$H,3,\"1\",1,\"00:00:30.000\"",
        }));

    // A slow lap of kart 3 changes no position and no best lap: its passing and its own line only.
    race.data.setLap(2, 3, 40000);
    // Kart 3 totals 32 + 40 = 72 s and stays third, and its best lap stays 28 s, so no $H line
    // goes out.
    QCOMPARE(lines(feed.update(race.state, race.data, track, race.state.StartTime)),
        QStringList({ "$J,\"3\",\"00:00:40.000\",\"00:01:12.000\"", "$G,3,\"3\",2,\"00:01:12.000\"" }));
}

void TestRMonitorFeed::editsResendTheFullState_data()
{
    QTest::addColumn<int>("edit");
    // Each row changes data the feed has already sent, rather than only adding laps.
    QTest::newRow("lap corrected") << 0;
    QTest::newRow("lap removed") << 1;
    QTest::newRow("zero lap corrected") << 2;
    QTest::newRow("driver renamed") << 3;
    QTest::newRow("new race") << 4;
    QTest::newRow("lap corrected and one added") << 5;
}

void TestRMonitorFeed::editsResendTheFullState()
{
    QFETCH(int, edit);
    Race race;
    RMonitorFeed feed;
    const QString track = QStringLiteral("Kartarena");
    feed.update(race.state, race.data, track, race.state.StartTime);
    switch (edit) {
    case 0:
        race.data.setLap(1, 1, 30500);
        break;
    case 1:
        // A lap time of 0 removes lap 2 of kart 1.
        race.data.setLap(2, 1, 0);
        break;
    case 2:
        race.data.setLap(0, 1, 2500);
        break;
    case 3:
        race.data.DriverName[3] = QStringLiteral("Nový Jezdec");
        break;
    case 4:
        race.state.RaceId = QStringLiteral("20260620171500");
        // A new race id with a start 15 minutes later.
        race.state.StartTime += 15 * 60 * 1000;
        break;
    case 5:
        // A corrected lap forces the full state even when a new lap arrives in the same update.
        race.data.setLap(1, 1, 29000);
        race.data.setLap(3, 1, 31000);
        break;
    }
    const QByteArray sent = feed.update(race.state, race.data, track, race.state.StartTime);
    QCOMPARE(sent, feed.fullState(race.state, race.data, track, race.state.StartTime));
    QVERIFY(sent.startsWith("$I,"));
}

void TestRMonitorFeed::heartbeat_data()
{
    QTest::addColumn<int>("phase"); // 0 none, 1 running, 2 cool-down, 3 ended
    QTest::addColumn<int>("raceLaps");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no race yet") << 0 << 2000 << QString();
    // 150 s into a ten-minute race: 600 − 150 = 450 s to go, 17:02:30 on the clock, 2:30 elapsed.
    QTest::newRow("running by time") << 1 << 2000
                                     << QStringLiteral("$F,0,\"00:07:30\",\"17:02:30\",\"00:02:30\",\"Green \"");
    // With a limit of 10 laps, kart 1 leading on 2 laps leaves 8; with 2000 the field shows 0.
    QTest::newRow("running by laps") << 1 << 10
                                     << QStringLiteral("$F,8,\"00:07:30\",\"17:02:30\",\"00:02:30\",\"Green \"");
    // 20 s past the planned end, in the cool-down, time to go is zero and the flag reads Finish.
    QTest::newRow("cool-down") << 2 << 2000 << QStringLiteral("$F,0,\"00:00:00\",\"17:10:20\",\"00:10:20\",\"Finish\"");
    // Once ended, elapsed stops at EndTime, 10:30 after the start, while the clock shows the
    // current 17:12:00.
    QTest::newRow("ended") << 3 << 2000 << QStringLiteral("$F,0,\"00:00:00\",\"17:12:00\",\"00:10:30\",\"      \"");
}

void TestRMonitorFeed::heartbeat()
{
    QFETCH(int, phase);
    QFETCH(int, raceLaps);
    QFETCH(QString, expected);
    Race race;
    race.state.RaceLaps = raceLaps;
    DateTimeMs now = race.state.StartTime + 150 * 1000;
    if (phase == 0)
        race.state = RaceState();
    if (phase == 2) {
        now = race.state.PlannedEnd + 20 * 1000;
        race.state.CoolDownLeft = 40;
    }
    if (phase == 3) {
        race.state.RaceRunning = false;
        race.state.EndTime = race.state.PlannedEnd + 30 * 1000;
        now = race.state.StartTime + 12 * 60 * 1000;
    }
    const QStringList l = lines(RMonitorFeed::heartbeat(race.state, race.data, now));
    QCOMPARE(l.value(0), expected);
    // A heartbeat is never more than one record.
    QVERIFY(l.size() <= 1);
}

QTEST_GUILESS_MAIN(TestRMonitorFeed)
#include "tst_rmonitorfeed.moc"
