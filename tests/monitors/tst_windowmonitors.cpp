/*
 * Tests what the window monitors show, without a GUI, by feeding hand-built RaceData and RaceState
 * to the builders of monitors 2, 4 and 5 and flattening their rows into strings. It also checks
 * the advertising file and its rotation, and MonitorListModel's fine-grained change signals.
 * Finally it drives WindowMonitors as an output of a RaceFixture's engine, including which cells
 * it rewrites on each tick. Every expected string encodes the exact spacing and formatting of the
 * texts.
 */
#include "common/timetext.h"
#include "common/timevalue.h"
#include "monitors/monitor2rows.h"
#include "monitors/monitor4rows.h"
#include "monitors/monitor5state.h"
#include "monitors/monitorlistmodel.h"
#include "monitors/monitorsettings.h"
#include "monitors/windowmonitors.h"
#include "race/racedata.h"
#include "race/racestate.h"
#include "support/racefixture.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using lapora::DateTimeMs;
using lapora::Ms;

namespace {

DateTimeMs at(int h, int m, int s)
{
    // A fixed day, so only the time of day matters in the cases.
    return lapora::fromQDateTime(QDateTime(QDate(2026, 12, 13), QTime(h, m, s)));
}

// "kart time|kart time|..." of the slots or rows (header and margin rows included as they are).
QString slotsText(const QList<Monitor4Rows::Slot> &slots)
{
    QStringList out;
    for (const auto &s : slots)
        out << QString::number(s.kart) + u' ' + s.time;
    return out.join(u'|');
}

QString rowsText(const QList<QList<MonitorCell>> &rows, int from, int to)
{
    QStringList out;
    for (const auto &row : rows) {
        QStringList cells;
        for (int c = from; c <= to; ++c)
            cells << row.value(c).text;
        out << cells.join(u' ');
    }
    return out.join(u'|');
}

} // namespace

// The window monitors' content: monitor 4's last passes, monitor 5's texts and advertising
// line, monitor 2's rows, and the monitors as an output of the race engine.
class WindowMonitorsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listRowsReachViewsAsChanged_data();
    void listRowsReachViewsAsChanged();
    void monitor4Slots_data();
    void monitor4Slots();
    void monitor4Rows_data();
    void monitor4Rows();
    void monitor4Test();
    void monitor5Texts_data();
    void monitor5Texts();
    void monitor5Rounding_data();
    void monitor5Rounding();
    void advertFile();
    void advertRotation();
    void monitor2Rows_data();
    void monitor2Rows();
    void outputsOfTheEngine();
    void monitor5WritesOnlyChanges();
};

void WindowMonitorsTest::monitor4Slots_data()
{
    // Passes are kart numbers, oldest first. A mode of 0 is sequential and 1 cumulative; a format
    // of 0 shows hundredths and 1 thousandths.
    QTest::addColumn<QList<int>>("passes");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    // Kart 5: laps 30.000 and 31.000 s; kart 7: one lap of 32.345 s; kart 9 only its zero pass.
    const QList<int> race { 5, 7, 5, 7, 5 };
    QTest::newRow("sequential: a kart twice shows its last and second-to-last lap")
        << race << 0 << 0 << "5 0:31.00|7 0:32.34|5 0:30.00|7 --.--|5 --.--";
    QTest::newRow("sequential, thousandths") << QList<int> { 7, 7 } << 0 << 1 << "7 0:32.345|7 --.--";
    QTest::newRow("cumulative: the newest of each kart") << race << 1 << 0 << "5 0:31.00|7 0:32.34";
    // Each kart appears once, newest first: kart 9 has only its zero pass, and kart 5's newest
    // pass is its lap 1.
    QTest::newRow("cumulative: a kart passed once shows --.--")
        << QList<int> { 5, 5, 9 } << 1 << 0 << "9 --.--|5 0:30.00";
    QTest::newRow("no passes") << QList<int> {} << 1 << 0 << "";
    QList<int> many;
    for (int k = 1; k <= 12; ++k)
        many << k;
    // Twelve karts, cumulative: the newest ten are kept, from 12 down to 3.
    QTest::newRow("at most ten karts") << many << 1 << 0
                                       << "12 --.--|11 --.--|10 --.--|9 --.--|8 --.--|7 --.--|6 --.--|5 --.--|4 "
                                          "--.--|3 --.--";
}

void WindowMonitorsTest::monitor4Slots()
{
    QFETCH(QList<int>, passes);
    QFETCH(int, mode);
    QFETCH(int, format);
    QFETCH(QString, expected);
    RaceData data;
    // setLap takes the lap index, the kart and the milliseconds, and index 0 is the zero pass. The
    // data is shared by every row of the table.
    data.setLap(0, 5, 5000);
    data.setLap(1, 5, 30000);
    data.setLap(2, 5, 31000);
    data.setLap(0, 7, 6000);
    data.setLap(1, 7, 32345);
    data.setLap(0, 9, 7000);
    QCOMPARE(slotsText(Monitor4Rows::slots(passes, data, mode, format)), expected);
}

void WindowMonitorsTest::monitor4Rows_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("header");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QString>("expected");
    QTest::newRow("newest four on top") << 0 << false << 0 << "10 --.--|9 --.--|8 --.--|7 --.--";
    QTest::newRow("newest four at the bottom") << 1 << false << 0 << "7 --.--|8 --.--|9 --.--|10 --.--";
    QTest::newRow("header and two margin rows") << 0 << true << 2 << "Kára Čas| | |10 --.--|9 --.--|8 --.--|7 --.--";
}

void WindowMonitorsTest::monitor4Rows()
{
    QFETCH(int, order);
    QFETCH(bool, header);
    QFETCH(int, margin);
    QFETCH(QString, expected);
    WindowMonitor4Settings s;
    // Four rows from ten passes, sequential, with empty RaceData, so every time is "--.--". Order
    // 0 puts the newest on top, and margin rows follow the header.
    s.S_udaju4 = 4;
    s.R_poradi4 = order;
    s.Ch_popis4 = header;
    s.S_okraj4 = margin;
    s.R_zpusob4 = 0;
    QList<int> passes;
    for (int k = 1; k <= 10; ++k)
        passes << k;
    const auto rows = Monitor4Rows::build(s, passes, RaceData());
    QCOMPARE(rowsText(rows, 1, 2), expected);
    if (header) {
        QCOMPARE(rows[0][1].color, s.col_head4);
        QCOMPARE(rows[0][1].size, s.S_popis4_size);
    }
    // Without any pass only the header and margin remain.
    QCOMPARE(Monitor4Rows::build(s, {}, RaceData()).size(), (header ? 1 : 0) + margin);
}

void WindowMonitorsTest::monitor4Test()
{
    WindowMonitor4Settings s;
    s.Ch_popis4 = false;
    s.S_udaju4 = 3;
    // The sample rows are numbered 1..S_udaju4 and hold a placeholder time; R_typ_milisekundy4 set
    // to 1 adds a third digit.
    QCOMPARE(rowsText(Monitor4Rows::test(s), 1, 2), QStringLiteral("1 88:88|2 88:88|3 88:88"));
    s.R_typ_milisekundy4 = 1;
    s.S_udaju4 = 2;
    QCOMPARE(rowsText(Monitor4Rows::test(s), 1, 2), QStringLiteral("1 88:888|2 88:888"));
}

void WindowMonitorsTest::monitor5Texts_data()
{
    QTest::addColumn<RaceState>("race");
    QTest::addColumn<int>("logic");
    QTest::addColumn<DateTimeMs>("now");
    QTest::addColumn<QString>("rows"); // body rows 1, 2 and 4: left/right
    QTest::addColumn<QString>("elapsed");

    // The race starts at 19:00:00, runs eight minutes to 19:08:00 and has a cool-down of 60 s.
    RaceState running;
    running.RaceRunning = true;
    running.RaceNumber = 7;
    running.StartTime = at(19, 0, 0);
    running.Duration = 8 * 60 * 1000;
    running.PlannedEnd = at(19, 8, 0);
    running.CoolDown = 60 * 1000;
    RaceState cooling = running;
    cooling.CoolDownLeft = 7;

    // At 19:02:30 the end is 5:30 away but shows 00:05:31, one second more. The next start adds
    // the default pause of five minutes, giving 00:10:31.
    QTest::newRow("running, 'za'") << running << 0 << at(19, 2, 30)
                                   << "PROBÍHAJÍCÍ ZÁVOD/DALŠÍ ZÁVOD|7/8|KONČÍ ZA  00:05:31/ZAČÍNÁ ZA  ~ 00:10:31"
                                   << "00:02:30";
    // Past the planned end, the countdown stays at 00:00:00. The next start, 19:13:00, is 4:58
    // away and shows 00:04:59.
    QTest::newRow("after the planned end, no cool-down")
        << running << 0 << at(19, 8, 2) << "PROBÍHAJÍCÍ ZÁVOD/DALŠÍ ZÁVOD|7/8|KONČÍ ZA  00:00:00/ZAČÍNÁ ZA  ~ 00:04:59"
        << "00:08:02";
    QTest::newRow("cool-down, 'za'") << cooling << 0 << at(19, 8, 3)
                                     << "DOKONČENÍ ZÁVODU/DALŠÍ ZÁVOD|7/8|DOKONČENÍ ZA  00:00:07/ZAČÍNÁ ZA  ~ 00:04:58"
                                     << "00:08:03";
    QTest::newRow("running, 'v'") << running << 1 << at(19, 2, 30)
                                  << "PROBÍHAJÍCÍ ZÁVOD/DALŠÍ ZÁVOD|7/8|KONČÍ V  19:08:00/ZAČÍNÁ V  ~ 19:13:00"
                                  << "00:02:30";
    // The 'v' logic shows clock times: the cool-down ends at 19:08:00 plus 60 s, and the next
    // start at 19:13:00.
    QTest::newRow("cool-down, 'v'") << cooling << 1 << at(19, 8, 3)
                                    << "DOKONČENÍ ZÁVODU/DALŠÍ ZÁVOD|7/8|DOKONČENÍ V  19:09:00/ZAČÍNÁ V  ~ 19:13:00"
                                    << "00:08:03";

    RaceState done = running;
    done.RaceRunning = false;
    done.PrintRaceId = QStringLiteral("2612131900");
    QTest::newRow("finished, next due") << done << 0 << at(19, 10, 0)
                                        << "DOKONČENÝ ZÁVOD/DALŠÍ ZÁVOD|7/8|/ZAČÍNÁ ZA  ~ 00:03:01"
                                        << "";
    // An overdue next start shows 00:00:00 rather than a negative time.
    QTest::newRow("finished, next overdue")
        << done << 0 << at(19, 20, 0) << "DOKONČENÝ ZÁVOD/DALŠÍ ZÁVOD|7/8|/ZAČÍNÁ ZA  ~ 00:00:00"
        << "";
    RaceState numbered = done;
    numbered.PrintRaceId.clear();
    numbered.RaceNumber = 8; // the next race's number once the last was printed and cleared
    QTest::newRow("finished, number moved on")
        << numbered << 1 << at(19, 10, 0) << "DOKONČENÝ ZÁVOD/DALŠÍ ZÁVOD|7/8|/ZAČÍNÁ V  ~ 19:13:00"
        << "";
    RaceState interrupted = numbered;
    interrupted.RaceInterrupted = true;
    // An interrupted race shows the same number for the current and the next race: 7/7.
    QTest::newRow("interrupted") << interrupted << 1 << at(19, 10, 0)
                                 << "PŘERUŠENÝ ZÁVOD/DALŠÍ ZÁVOD|7/7|/ZAČÍNÁ V  ~ 19:13:00"
                                 << "";

    RaceState first;
    first.RaceNumber = 1;
    first.StartTime = at(18, 0, 0); // the program's start
    // Before any race, the next start counts from the program's start plus the pause: 18:05:00 is
    // 4:00 away and shows 00:04:01.
    QTest::newRow("no race yet") << first << 0 << at(18, 1, 0) << "/DALŠÍ ZÁVOD|/1|/ZAČÍNÁ ZA  ~ 00:04:01"
                                 << "";
}

void WindowMonitorsTest::monitor5Texts()
{
    QFETCH(RaceState, race);
    QFETCH(int, logic);
    QFETCH(DateTimeMs, now);
    QFETCH(QString, rows);
    QFETCH(QString, elapsed);
    WindowMonitor5Settings s;
    s.R_timelogic5 = logic;
    // The third argument is the beacon flag, checked below.
    const Monitor5Texts t = Monitor5State::compute(s, race, false, now, 0);
    const QString got = t.body[0][0] + u'/' + t.body[0][1] + u'|' + t.body[1][0] + u'/' + t.body[1][1] + u'|'
        + t.body[3][0] + u'/' + t.body[3][1];
    QCOMPARE(got, rows);
    // Body row 3 stays empty in every case.
    QVERIFY(t.body[2][0].isEmpty() && t.body[2][1].isEmpty());
    QCOMPARE(t.elapsed, elapsed);
    QCOMPARE(t.clock, lapora::TimeText::hoursMinutesSeconds(now));
    QCOMPARE(t.date, lapora::TimeText::shortDate(now));

    // The race time hides while the beacon runs, or when the setting says so; no date without it.
    QVERIFY(Monitor5State::compute(s, race, true, now, 0).elapsed.isEmpty());
    s.ch_caszavoduzobrazeni5 = false;
    s.ch_datum5 = false;
    const Monitor5Texts hidden = Monitor5State::compute(s, race, false, now, 0);
    QVERIFY(hidden.elapsed.isEmpty());
    QVERIFY(hidden.date.isEmpty());
}

void WindowMonitorsTest::monitor5Rounding_data()
{
    QTest::addColumn<int>("seconds"); // of the next start's minute 19:05
    QTest::addColumn<bool>("round");
    QTest::addColumn<QString>("expected");
    // The race starts at 18:52:ss and ends eight minutes later. A pause of 300 s puts the next
    // start at 19:05:ss, which is rounded to the nearest minute, with 30 s rounding up.
    QTest::newRow("19:05:31 rounds up") << 31 << true << "ZAČÍNÁ V  ~ 19:06:00";
    QTest::newRow("19:05:29 rounds down") << 29 << true << "ZAČÍNÁ V  ~ 19:05:00";
    QTest::newRow("19:05:30 rounds up") << 30 << true << "ZAČÍNÁ V  ~ 19:06:00";
    QTest::newRow("no rounding") << 31 << false << "ZAČÍNÁ V  ~ 19:05:31";
}

void WindowMonitorsTest::monitor5Rounding()
{
    QFETCH(int, seconds);
    QFETCH(bool, round);
    QFETCH(QString, expected);
    WindowMonitor5Settings s;
    s.R_timelogic5 = 1;
    s.ch_roundtime_M5 = round;
    s.s_prodleva5 = 300;
    RaceState race;
    race.RaceRunning = true;
    race.RaceNumber = 3;
    race.StartTime = at(18, 52, seconds);
    race.Duration = 8 * 60 * 1000; // ends 19:00:ss, next start 19:05:ss
    race.PlannedEnd = race.StartTime + race.Duration;
    QCOMPARE(Monitor5State::compute(s, race, false, at(18, 55, 0), 0).body[3][1], expected);
}

void WindowMonitorsTest::advertFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("monitor5_reklama.cfg"));
    // A missing file: the two sample lines, written to the file as well.
    QCOMPARE(Monitor5Advert::load(path), Monitor5Advert::defaultLines());
    // The second load reads the file the first one wrote, and it must give the same lines.
    QCOMPARE(Monitor5Advert::load(path), Monitor5Advert::defaultLines());

    // Blank lines are dropped; an older Windows-1250 file reads correctly.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Lines end in CRLF; the empty and whitespace-only lines must be dropped.
    f.write("\r\n  \r\nKolo zdarma\r\n\r\n\xc8"
            "erven\xe1 z\xe1vodn\xed dr\xe1ha\r\n");
    f.close();
    QCOMPARE(Monitor5Advert::load(path), (QStringList { "Kolo zdarma", "Červená závodní dráha" }));

    // A file of empty lines leaves the cell empty.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("\r\n   \r\n\t\r\n");
    f.close();
    Monitor5Advert advert;
    advert.setLines(Monitor5Advert::load(path));
    QVERIFY(advert.lines().isEmpty());
    QString text = QStringLiteral("old");
    // The first tick with an empty list reports an update and empties the text.
    QVERIFY(advert.tick(true, 4, text));
    QVERIFY(text.isEmpty());

    // The editor's text is saved and read back line by line.
    QVERIFY(Monitor5Advert::save(path, QStringLiteral("A\nB\n")));
    QCOMPARE(Monitor5Advert::load(path), (QStringList { "A", "B" }));
}

void WindowMonitorsTest::advertRotation()
{
    Monitor5Advert advert;
    advert.setLines({ "A", "B" });
    QStringList shown;
    // 99 ticks give updates on ticks 0, 11, ..., 88, nine in all. Each line is held for four
    // updates, the argument 4.
    for (int tick = 0; tick < 11 * 9; ++tick) {
        QString text;
        if (advert.tick(true, 4, text))
            shown << text;
        else
            QVERIFY(tick % 11 != 0);
    }
    // An update every eleventh tick; the next line after four updates, the first after the last.
    QCOMPARE(shown.join(QString()), QStringLiteral("AAAABBBBA"));
    QString text = QStringLiteral("x");
    // Up to eleven ticks, stopping at the first update.
    for (int i = 0; i < 11 && !advert.tick(false, 4, text); ++i) { }
    QVERIFY(text.isEmpty()); // switched off: the cell is emptied
}

void WindowMonitorsTest::monitor2Rows_data()
{
    QTest::addColumn<int>("sort");
    QTest::addColumn<bool>("names");
    QTest::addColumn<QString>("expected"); // columns 1..7
    // Kart 5 has three passes (two laps, last 31.00, best 30.00), kart 7 one lap of 32.00, and
    // kart 9 only its zero pass. Sorting by laps gives gaps in laps: "1 kolo" and "2 kola".
    QTest::newRow("laps and time") << 1 << true
                                   << "Pořadí Kára Jméno Kola Poslední Nejlepší Ztráta|1 5 Novák 2 0:31.00 0:30.00  |2 "
                                      "7  1 0:32.00 0:32.00 1 kolo|3 9  0   2 kola";
    // Sorting by best lap: kart 7 is +0:02.00, which is 32.00 minus 30.00. Kart 9 has no lap, so
    // it gets "-" as its position and "--.--" as its time.
    QTest::newRow("best lap: leader's gap is -, zero-pass karts follow")
        << 0 << true
        << "Pořadí Kára Jméno Kola Poslední Nejlepší Ztráta|1 5 Novák 2 0:31.00 0:30.00 -|2 7  1 0:32.00 0:32.00 "
           "+0:02.00|- 9  0 --.--  ";
    QTest::newRow("names hidden") << 0 << false
                                  << "Pořadí Kára  Kola Poslední Nejlepší Ztráta|1 5  2 0:31.00 0:30.00 -|2 7  1 "
                                     "0:32.00 0:32.00 +0:02.00|- 9  0 --.--  ";
}

void WindowMonitorsTest::monitor2Rows()
{
    QFETCH(int, sort);
    QFETCH(bool, names);
    QFETCH(QString, expected);
    RaceData data;
    data.setLap(0, 5, 5000);
    data.setLap(1, 5, 30000);
    data.setLap(2, 5, 31000);
    data.PassCount[5] = 3;
    data.setLap(0, 7, 6000);
    data.setLap(1, 7, 32000);
    data.PassCount[7] = 2;
    data.setLap(0, 9, 7000);
    data.PassCount[9] = 1;
    data.DriverName[5] = QStringLiteral("Novák Jaroslav");
    // Keeps the first five characters, "Novák", as shown in the name column.
    data.DriverName[5].truncate(5);
    RaceState race;
    WindowMonitor2Settings s;
    s.R_typ_sort2 = sort;
    s.ch_jezdec2 = names;
    const auto rows = Monitor2Rows::build(s, race, data);
    QCOMPARE(rowsText(rows, 1, 7), expected);
    QCOMPARE(rows[0][1].color, s.col_head2);
    QCOMPARE(rows[0][1].size, 0); // "Stejná jako hodnoty"
    // With the box off, the header takes S_popis2_size instead of the values' size.
    s.ch_popisky2_velikost = false;
    QCOMPARE(Monitor2Rows::header(s)[0][1].size, s.S_popis2_size);
}

void WindowMonitorsTest::outputsOfTheEngine()
{
    RaceFixture race;
    MonitorSettings settings;
    settings.mon4.Ch_ukonceni4 = true;
    WindowMonitors monitors(settings, *race.engine);
    using Output = RaceOutputs::Output;
    QVERIFY(!monitors.isOn(Output::WindowMonitor4));
    // isOn of each output follows setActive of its own monitor only.
    monitors.setActive(4, true);
    QVERIFY(monitors.isOn(Output::WindowMonitor4));
    QVERIFY(!monitors.isOn(Output::WindowMonitor2));

    // Ignored passes are not the received passes monitor 4 shows.
    monitors.addPassRow(3, QStringLiteral("0:30.000"), false, false);
    // A row with the third argument true is left out of the passes. The fourth argument true still
    // records the row.
    monitors.addPassRow(4, QStringLiteral("0:10.000"), true, false);
    monitors.addPassRow(3, QStringLiteral("0:31.000"), false, true);
    QCOMPARE(monitors.passes(), (QList<int> { 3, 3 }));
    monitors.refresh(Output::WindowMonitor4, true);
    // Cumulative (the default): the header and one row for kart 3, its lap 1 ("--.--": no lap yet).
    QCOMPARE(monitors.list4().rowCount(), 1 + 1);
    // This change must reach monitors on the next refresh without passing the settings again. Two
    // passes of kart 3 then give two sequential rows.
    settings.mon4.R_zpusob4 = 0;
    monitors.refresh(Output::WindowMonitor4, true);
    QCOMPARE(monitors.list4().rowCount(), 1 + 2);

    // The end signal colours the list until the next fill during a race.
    QSignalSpy spy(&monitors, &WindowMonitors::background4Changed);
    monitors.signalRaceEndOnMonitor4();
    QCOMPARE(monitors.background4(), settings.mon4.col_end4);
    monitors.fillMonitor4(); // no race running: the end colour stays
    QCOMPARE(monitors.background4(), settings.mon4.col_end4);
    // Only the end signal emitted background4Changed; the fill with no race running emitted
    // nothing.
    QCOMPARE(spy.count(), 1);

    // Test: refused while inactive, else sample rows.
    monitors.setActive(4, false);
    QVERIFY(monitors.testMonitor4().contains(QStringLiteral("není aktivní")));
    monitors.setActive(4, true);
    // While active, an empty error text means success, and the list is filled with the sample
    // rows.
    QVERIFY(monitors.testMonitor4().isEmpty());
    QCOMPARE(monitors.list4().text(1, 2), QStringLiteral("88:88"));

    monitors.clearPassLists();
    QVERIFY(monitors.passes().isEmpty());
}

void WindowMonitorsTest::monitor5WritesOnlyChanges()
{
    RaceFixture race;
    MonitorSettings settings;
    QTemporaryDir dir;
    WindowMonitors monitors(settings, *race.engine);
    // A path in the temporary folder, so the default advertising file is written there.
    monitors.setAdvertPath(dir.filePath(QStringLiteral("monitor5_reklama.cfg")));
    monitors.loadAdvert();
    // The first tick writes every cell; the top row of monitor 5 has four cells, as the redraw
    // count below shows.
    monitors.tickMonitor5(); // the first tick draws every cell
    QCOMPARE(monitors.advert5().text(0, 0), Monitor5Advert::defaultLines().first());
    QVERIFY(!monitors.top5().text(0, 1).isEmpty());
    monitors.top5().resetWrites();
    monitors.body5().resetWrites();
    monitors.advert5().resetWrites();
    // The same second again: nothing is written.
    monitors.tickMonitor5();
    QCOMPARE(monitors.top5().writes() + monitors.body5().writes() + monitors.advert5().writes(), 0);
    // A second later only the clock and the countdown change.
    race.clock.advance(1000);
    monitors.tickMonitor5();
    QCOMPARE(monitors.top5().writes(), 1);
    // One second later only two cells differ: the clock in the top row and the countdown in the
    // body.
    QCOMPARE(monitors.body5().writes(), 1);
    // A redraw request writes every cell once.
    monitors.top5().resetWrites();
    monitors.requestRedraw5();
    monitors.tickMonitor5();
    QCOMPARE(monitors.top5().writes(), 4);
}

namespace {

QList<QList<MonitorCell>> listRows(const QStringList &texts)
{
    QList<QList<MonitorCell>> rows;
    for (const QString &t : texts) {
        QList<MonitorCell> row;
        // Each piece between bars becomes one cell holding only its text, so rows may differ in
        // length.
        for (const QString &cell : t.split(u'|'))
            row.append(MonitorCell { cell });
        rows.append(row);
    }
    return rows;
}

} // namespace

void WindowMonitorsTest::listRowsReachViewsAsChanged_data()
{
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QStringList>("changed"); // "row:first-last" of each dataChanged
    // Three rows of three cells. Each dataChanged in the expected list covers a single row.
    const QStringList before { "1|7|0:30.1", "2|3|0:31.0", "3|9|0:32.5" };
    QTest::newRow("the same rows") << before << 0 << 0 << QStringList();
    QTest::newRow("one time") << QStringList { "1|7|0:30.1", "2|3|0:30.9", "3|9|0:32.5" } << 0 << 0
                              << QStringList { "1:2-2" };
    QTest::newRow("two karts swap") << QStringList { "1|7|0:30.1", "2|9|0:32.5", "3|3|0:31.0" } << 0 << 0
                                    << QStringList { "1:1-2", "2:1-2" };
    // One row added: a single rowsInserted and no dataChanged for the unchanged rows.
    QTest::newRow("a kart more") << QStringList { "1|7|0:30.1", "2|3|0:31.0", "3|9|0:32.5", "4|5|0:33.0" } << 1 << 0
                                 << QStringList();
    // The third row is removed. The short second row reads its missing third cell as empty text,
    // which changes only column 2.
    QTest::newRow("a kart less, a short row")
        << QStringList { "1|7|0:30.1", "2|3" } << 0 << 1 << QStringList { "1:2-2" };
}

void WindowMonitorsTest::listRowsReachViewsAsChanged()
{
    QFETCH(QStringList, after);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QFETCH(QStringList, changed);
    MonitorListModel model(3);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The first fill comes before the spies, so only the signals of the second setRows are
    // counted. The tester checks that the model stays consistent under them.
    model.setRows(listRows({ "1|7|0:30.1", "2|3|0:31.0", "3|9|0:32.5" }));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy insertedSpy(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removedSpy(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changedSpy(&model, &QAbstractItemModel::dataChanged);
    model.setRows(listRows(after));
    // No modelReset: the model must report only the rows and cells that changed.
    QCOMPARE(resets.count(), 0);
    QCOMPARE(insertedSpy.count(), inserted);
    QCOMPARE(removedSpy.count(), removed);
    QStringList ranges;
    for (const QList<QVariant> &args : std::as_const(changedSpy)) {
        const QModelIndex from = args.at(0).toModelIndex();
        const QModelIndex to = args.at(1).toModelIndex();
        QCOMPARE(from.row(), to.row());
        ranges.append(QStringLiteral("%1:%2-%3").arg(from.row()).arg(from.column()).arg(to.column()));
    }
    QCOMPARE(ranges, changed);
    QCOMPARE(model.rowCount(), after.size());
    for (int r = 0; r < after.size(); ++r) {
        const QStringList cells = after[r].split(u'|');
        for (int c = 0; c < 3; ++c)
            QCOMPARE(model.text(r, c), cells.value(c));
    }
}

QTEST_GUILESS_MAIN(WindowMonitorsTest)
#include "tst_windowmonitors.moc"
