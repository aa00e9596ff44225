/*
 * Tests the PIT tracker, which takes PIT passes from the pass processor and keeps a log of entry
 * and exit records per kart visit. It repairs a visit that lacks its entry or exit by adding a
 * record with status "add", and it feeds the PIT panel model. PitFixture extends RaceFixture with
 * a tracker and a panel that reads the tracker's log. It sets up a lap line, an entry ramp and
 * optionally an exit ramp, and registers the tracker as the pass processor's PIT handler. Further
 * tests cover the log's queries, its capacity, the protection period after START, the grid
 * settings file and restoring the log from a run backup.
 */
#include "common/inifile.h"
#include "common/timetext.h"
#include "display/pitpanelmodel.h"
#include "race/pittracker.h"
#include "store/backupservices.h"
#include "store/runbackup.h"
#include "support/racefixture.h"

#include <QBrush>
#include <QDate>
#include <QFont>
#include <QTemporaryDir>
#include <QTest>

using namespace lapora;
using Mode = PitPanelModel::Mode;

namespace {

// A race on a track with a lap line (ramp 1), a PIT entry (ramp 2, address 12) and, in the
// duplex layout, a PIT exit (ramp 3, address 13). A real pass carries its ramp number, an
// added record the address of the ramp whose pass was missed. The PIT tracker takes the PIT passes of the
// pass processor and empties its log at every START.
struct PitFixture : RaceFixture {
    // The tracker writes backups through the given RaceBackup if one is passed, otherwise through
    // the fixture's own services. The panel reads the tracker's log, so it must be built after the
    // tracker.
    explicit PitFixture(bool duplex = true, RaceBackup *backup = nullptr)
        : RaceFixture(backup)
        , tracker(*engine, hardware, settings, backup ? *backup : services, outputs, sounds)
        , panel(tracker.log(), hardware)
    {
        standardHardware();
        hardware.Rampa[1] = ramp(12, true, false);
        if (duplex)
            hardware.Rampa[2] = ramp(13, false, true);
        // Registers the tracker so that passes from PIT ramps reach it rather than being dropped.
        passes->setPitHandler(&tracker);
        tracker.setErrorLog(&errorLog);
        GridLook grid;
        // Set before any rebuild so panel times read in hundredths unless a test changes it.
        grid.Ra_panelPITtimerounding = 0; // hundredths, as the track shows them
        panel.setGridLook(grid);
    }

    // Builds an active ramp with the given address and PIT flags; ProData keeps its default.
    static TRampaHW ramp(int address, bool in, bool out)
    {
        TRampaHW r;
        r.Aktivni = true;
        r.Adresa = address;
        r.ProPITin = in;
        r.ProPITout = out;
        return r;
    }

    // A pass at a time of day of the race day.
    void passAt(int ramp, int kart, Ms timeOfDay) { pass(ramp, kart, dateOnly(origin) + timeOfDay - origin); }

    // Renders each record as one line: kart, direction, visit number, status, entry and exit time
    // of day (0 when unset), laps so far and ramp, so a test can compare the whole log as text.
    QStringList logText() const
    {
        QStringList out;
        for (const PitEvent &e : tracker.log().events())
            out.append(QStringLiteral("%1 %2 %3 %4 in=%5 out=%6 laps=%7 ramp=%8")
                           .arg(e.kart)
                           .arg(e.direction)
                           .arg(e.visitNumber)
                           .arg(e.status)
                           .arg(e.entryTime ? TimeText::total(timeOfDay(e.entryTime)) : QStringLiteral("0"))
                           .arg(e.exitTime ? TimeText::total(timeOfDay(e.exitTime)) : QStringLiteral("0"))
                           .arg(e.lapsSoFar)
                           .arg(e.ramp));
        return out;
    }

    // Gathers the cell texts of one panel row across every column.
    QStringList panelRow(int row) const
    {
        QStringList out;
        for (int c = 0; c < panel.columnCount(); ++c)
            out.append(panel.cellText(row, c));
        return out;
    }

    // Sets the mode and rebuilds, so the rows reflect the log as it is now.
    void showPanel(Mode mode)
    {
        panel.setMode(mode);
        panel.rebuild();
    }

    PitTracker tracker;
    PitPanelModel panel;
};

// The race starts at 10:00:00 so that the times of day read as the track sees them.
void startAtTen(PitFixture &f)
{
    f.clock.set(dateOnly(f.origin) + hms(9, 59, 0));
    f.engine->startButton();
}

} // namespace

class PitTrackerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void duplexVisit();
    void repairedVisits_data();
    void repairedVisits();
    void simplex();
    void droppedPasses_data();
    void droppedPasses();
    void repeatedPassesCountOnce();
    void protectionAfterStart();
    void soundAndRefreshes();
    void startEmptiesTheLog();
    void fullLogRefusesWholePasses();
    void printCopyQueries_data();
    void printCopyQueries();
    void panelOffAndColumns();
    void gridSettingsFile();
    void backupRowsComeBackInOrder();
};

// An entry at 10:00:00 opens visit 1, counted as "0+1": none finished, one open. The exit at
// 10:01:30.5 closes it with a duration of 1:30.5.
void PitTrackerTest::duplexVisit()
{
    PitFixture f;
    startAtTen(f);
    f.passAt(2, 7, hms(10, 0, 0));

    // While the kart is in the pit lane.
    QCOMPARE(f.tracker.log().pitCountText(7), QStringLiteral("0+1"));
    f.showPanel(Mode::Full);
    // While the visit is open, the duration cell reads "v PIT" in bold white on dark green.
    QCOMPARE(f.panel.cellText(0, PitPanelModel::DobaVPIT), QStringLiteral("v PIT"));
    const QModelIndex inPit = f.panel.index(0, PitPanelModel::DobaVPIT);
    QCOMPARE(f.panel.data(inPit, Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::darkGreen));
    QCOMPARE(f.panel.data(inPit, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::white));
    QVERIFY(f.panel.data(inPit, Qt::FontRole).value<QFont>().bold());

    f.passAt(3, 7, hms(10, 1, 30, 500));
    QCOMPARE(f.tracker.log().pitDuration(7, 1), hms(0, 1, 30, 500));
    QCOMPARE(f.tracker.log().pitCountText(7), QStringLiteral("1"));

    f.showPanel(Mode::Full);
    // Full mode shows one row per record: the entry from ramp 2 and the exit from ramp 3.
    QCOMPARE(f.panel.rowCount(), 2);
    QCOMPARE(f.panelRow(0), QStringList({ "7", "1", "10:00:00.00", "", "00:01:30.50", "ok", "0", "2" }));
    QCOMPARE(f.panelRow(1), QStringList({ "7", "1", "", "10:01:30.50", "00:01:30.50", "ok", "0", "3" }));
    // A closed visit's row has no highlight.
    QVERIFY(!f.panel.data(f.panel.index(1, PitPanelModel::DobaVPIT), Qt::BackgroundRole).isValid());

    // Current mode merges the visit into one row that lists both ramps.
    f.showPanel(Mode::Current);
    QCOMPARE(f.panel.rowCount(), 1);
    QCOMPARE(f.panelRow(0), QStringList({ "7", "1", "10:00:00.00", "10:01:30.50", "00:01:30.50", "ok", "0", "2,3" }));

    // Thousandths when the grid asks for them.
    GridLook grid = f.panel.gridLook();
    // Value 1 switches the panel to thousandths; the fixture set 0 for hundredths.
    grid.Ra_panelPITtimerounding = 1;
    f.panel.setGridLook(grid);
    f.panel.rebuild();
    QCOMPARE(f.panel.cellText(0, PitPanelModel::PITOut), QStringLiteral("10:01:30.500"));
    QCOMPARE(f.panel.cellText(0, PitPanelModel::DobaVPIT), QStringLiteral("00:01:30.500"));
}

// Each row gives the passes after a zero pass at 9:59:20, the expected log and the first row in
// Current mode. An added record carries the address of the missing ramp (12 entry, 13 or 14 exit).
// An added exit takes the open entry's time and an added entry takes the exit's time, so a
// repaired visit lasts zero.
void PitTrackerTest::repairedVisits_data()
{
    // Passes: ramp:kart@seconds after 10:00, or "lap" for a lap of kart 7 on the lap line.
    QTest::addColumn<QStringList>("passes");
    QTest::addColumn<bool>("secondExitRamp");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("currentRow");

    QTest::newRow("two entries without an exit")
        << QStringList { "2@0", "lap@40", "2@100" } << false
        << QStringList { "7 in 1 ok in=10:00:00.000 out=0 laps=0 ramp=2",
               "7 out 1 add in=0 out=10:00:00.000 laps=0 ramp=13", "7 in 2 ok in=10:01:40.000 out=0 laps=1 ramp=2" }
        << QStringList { "7", "2", "10:01:40.00", "", "v PIT", "ok", "1", "2" };
    QTest::newRow("exit without an entry")
        << QStringList { "lap@40", "3@70" } << false
        << QStringList { "7 in 1 add in=10:01:10.000 out=0 laps=1 ramp=12",
               "7 out 1 ok in=0 out=10:01:10.000 laps=1 ramp=3" }
        << QStringList { "7", "1", "10:01:10.00", "10:01:10.00", "00:00:00.00", "doplněno", "1", "12,3" };
    QTest::newRow("a second exit after a complete visit")
        << QStringList { "2@0", "3@30", "3@90" } << false
        << QStringList { "7 in 1 ok in=10:00:00.000 out=0 laps=0 ramp=2",
               "7 out 1 ok in=0 out=10:00:30.000 laps=0 ramp=3", "7 in 2 add in=10:01:30.000 out=0 laps=0 ramp=12",
               "7 out 2 ok in=0 out=10:01:30.000 laps=0 ramp=3" }
        << QStringList { "7", "2", "10:01:30.00", "10:01:30.00", "00:00:00.00", "doplněno", "0", "12,3" };
    // With a second exit ramp at address 14, the added exit carries that address instead of 13.
    QTest::newRow("added exit carries the last exit ramp")
        << QStringList { "2@0", "2@50" } << true
        << QStringList { "7 in 1 ok in=10:00:00.000 out=0 laps=0 ramp=2",
               "7 out 1 add in=0 out=10:00:00.000 laps=0 ramp=14", "7 in 2 ok in=10:00:50.000 out=0 laps=0 ramp=2" }
        << QStringList { "7", "2", "10:00:50.00", "", "v PIT", "ok", "0", "2" };
}

void PitTrackerTest::repairedVisits()
{
    QFETCH(QStringList, passes);
    QFETCH(bool, secondExitRamp);
    QFETCH(QStringList, log);
    QFETCH(QStringList, currentRow);

    PitFixture f;
    if (secondExitRamp)
        f.hardware.Rampa[3] = PitFixture::ramp(14, false, true);
    startAtTen(f);
    f.passAt(1, 7, hms(9, 59, 20)); // zero pass
    for (const QString &p : std::as_const(passes)) {
        const QStringList parts = p.split(u'@');
        // Offsets are seconds after 10:00:00, and hms carries overflowing seconds: 100 gives
        // 10:01:40, as the expected log shows.
        const Ms at = hms(10, 0, parts[1].toInt());
        if (parts[0] == QLatin1String("lap"))
            f.passAt(1, 7, at);
        else
            f.passAt(parts[0].toInt(), 7, at);
    }
    QCOMPARE(f.logText(), log);

    // A visit always pairs one entry with one exit of the same number.
    const PitLog &l = f.tracker.log();
    // Every visit before the last must have both records; the last may still be open.
    for (int n = 1; n < l.lastPitNumber(7); ++n) {
        QVERIFY(l.find(7, n, QStringLiteral("in")));
        QVERIFY(l.find(7, n, QStringLiteral("out")));
    }

    f.showPanel(Mode::Current);
    QCOMPARE(f.panelRow(0), currentRow);

    // In the full panel a repaired visit reads "doplněno", in red, with zero duration.
    f.showPanel(Mode::Full);
    for (int row = 0; row < f.panel.rowCount(); ++row) {
        if (f.panel.cellText(row, PitPanelModel::Status) != QStringLiteral("doplněno"))
            continue;
        QCOMPARE(f.panel.data(f.panel.index(row, PitPanelModel::Status), Qt::ForegroundRole).value<QBrush>().color(),
            QColor(Qt::red));
        QCOMPARE(f.panel.cellText(row, PitPanelModel::DobaVPIT), QStringLiteral("00:00:00.00"));
    }
}

// Without an exit ramp, each entry is logged alone as "ionly" and its duration is kNotMeasurable.
// The panel shows "-" for exit and duration and "simplex" as status. The lap at 10:00:45 gives the
// second entry laps=1.
void PitTrackerTest::simplex()
{
    PitFixture f(false);
    startAtTen(f);
    f.passAt(1, 3, hms(9, 59, 30));
    f.passAt(2, 3, hms(10, 0, 0));
    f.passAt(1, 3, hms(10, 0, 45));
    f.passAt(2, 3, hms(10, 1, 0));
    QCOMPARE(f.logText(),
        QStringList({ "3 in 1 ionly in=10:00:00.000 out=0 laps=0 ramp=2",
            "3 in 2 ionly in=10:01:00.000 out=0 laps=1 ramp=2" }));
    QCOMPARE(f.tracker.log().pitDuration(3, 2), PitLog::kNotMeasurable);
    QCOMPARE(f.tracker.log().pitCountText(3), QStringLiteral("2"));

    f.showPanel(Mode::Full);
    QCOMPARE(f.panelRow(1), QStringList({ "3", "2", "10:01:00.00", "-", "-", "simplex", "1", "2" }));
    f.showPanel(Mode::Current);
    QCOMPARE(f.panel.rowCount(), 1);
    QCOMPARE(f.panelRow(0), QStringList({ "3", "2", "10:01:00.00", "-", "-", "simplex", "1", "2" }));
}

void PitTrackerTest::droppedPasses_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("exit without any entry ramp") << "exitOnly";
    QTest::newRow("no race running") << "idle";
    QTest::newRow("kart 0 from the number substitution") << "kart0";
    QTest::newRow("kart 120 from the number substitution") << "kart120";
}

// Calls the tracker directly, bypassing the pass processor. Each situation must log nothing,
// rebuild no panel and queue no sound: no entry ramp configured, no race running, or kart 0 or
// 120.
void PitTrackerTest::droppedPasses()
{
    QFETCH(QString, situation);
    PitFixture f;
    f.settings.cb_sound_file1 = true;
    if (situation == QLatin1String("exitOnly"))
        f.hardware.Rampa[1] = PitFixture::ramp(12, false, false);
    if (situation != QLatin1String("idle"))
        f.engine->startButton();
    // Clears the calls made by START, so that only the tracker's calls are checked.
    f.outputs.calls.clear();

    const int kart = situation == QLatin1String("kart0") ? 0 : situation == QLatin1String("kart120") ? 120 : 7;
    const DateTimeMs now = f.clock.now();
    f.tracker.processPitPass(3, kart, now, PassProcessor::PitRole::Exit);
    if (situation != QLatin1String("exitOnly"))
        f.tracker.processPitPass(2, kart, now + 1000, PassProcessor::PitRole::Entry);
    QCOMPARE(f.tracker.log().count(), 0);
    QVERIFY(!f.outputs.calls.contains(QStringLiteral("rebuildPitPanel")));
    QCOMPARE(f.sounds.pending(), 0);
}

void PitTrackerTest::repeatedPassesCountOnce()
{
    // A batch handed out again brings the same PIT passes: the visit stays one visit.
    PitFixture f;
    startAtTen(f);
    for (int round = 0; round < 2; ++round) {
        f.passAt(2, 7, hms(10, 0, 0));
        f.passAt(3, 7, hms(10, 1, 30, 500));
    }
    f.passAt(2, 7, hms(10, 0, 0)); // the entry alone, after the exit
    QCOMPARE(f.logText(),
        QStringList(
            { "7 in 1 ok in=10:00:00.000 out=0 laps=0 ramp=2", "7 out 1 ok in=0 out=10:01:30.500 laps=0 ramp=3" }));
    // The next visit counts.
    f.passAt(2, 7, hms(10, 4, 0));
    // A later entry, unlike the repeats, opens visit 2.
    QCOMPARE(f.tracker.log().lastEntryNumber(7), 2);
}

// A protection time of 90 s shows a countdown of "01:30", which each tick recomputes from the
// clock. PIT passes during it are dropped without a panel rebuild. After the 90th second it ends,
// and the next pass logs visit 1.
void PitTrackerTest::protectionAfterStart()
{
    PitFixture f;
    f.settings.ed_PITStop_IgnoreTimeAfterStart = 90;
    f.engine->startButton();
    QVERIFY(f.engine->display().pitProtectionVisible);
    QCOMPARE(f.engine->display().pitProtectionText, QStringLiteral("01:30"));

    f.clock.advance(kMsPerSecond);
    f.engine->onPitProtectionTick();
    QCOMPARE(f.engine->display().pitProtectionText, QStringLiteral("01:29"));
    // Seconds 2 to 89 bring the text down to "00:01".
    for (int s = 2; s < 90; ++s) {
        f.clock.advance(kMsPerSecond);
        f.engine->onPitProtectionTick();
    }
    QCOMPARE(f.engine->display().pitProtectionText, QStringLiteral("00:01"));
    f.outputs.calls.clear();
    // Both passes fall inside the protection, so neither is logged.
    f.pass(2, 7, 89 * kMsPerSecond);
    f.pass(3, 7, 89 * kMsPerSecond + 500);
    QCOMPARE(f.tracker.log().count(), 0);
    QVERIFY(!f.outputs.calls.contains(QStringLiteral("rebuildPitPanel")));

    f.clock.advance(kMsPerSecond);
    f.engine->onPitProtectionTick();
    QVERIFY(!f.engine->state().PitProtection);
    QVERIFY(!f.engine->display().pitProtectionVisible);
    f.pass(2, 7, 91 * kMsPerSecond);
    QCOMPARE(f.tracker.log().count(), 1);
    QCOMPARE(f.tracker.log().at(0).visitNumber, 1);

    // A stop ends the protection at once.
    PitFixture g;
    g.settings.ed_PITStop_IgnoreTimeAfterStart = 300;
    g.track.Ed_Prodleva = 30;
    g.engine->startButton();
    g.engine->stopButton();
    QVERIFY(!g.engine->state().PitProtection);
    // A PIT pass at 5 s, well inside the 300 s period, is logged because the stop has already
    // ended the protection.
    g.pass(2, 7, 5 * kMsPerSecond);
    QCOMPARE(g.tracker.log().count(), 1);
}

// A PIT pass triggers one panel rebuild, then a refresh of each enabled output in this order. It
// queues one sound even when two records are written.
void PitTrackerTest::soundAndRefreshes()
{
    PitFixture f;
    f.settings.cb_sound_file1 = true;
    f.outputs.turnOnAll();
    f.engine->startButton();
    f.outputs.calls.clear();
    f.pass(3, 7, 5000); // an exit without an entry: two records, one sound
    QCOMPARE(f.sounds.pending(), 1);
    QCOMPARE(f.outputs.calls, QStringList({ "rebuildPitPanel", "refresh html3", "refresh html6", "refresh tcp2" }));

    PitFixture quiet;
    // Only HtmlMonitor6 is on and sound is off: the pass gives the rebuild and that one refresh,
    // and no sound.
    quiet.outputs.on.insert(int(RaceOutputs::Output::HtmlMonitor6));
    quiet.engine->startButton();
    quiet.outputs.calls.clear();
    quiet.pass(2, 7, 5000);
    QCOMPARE(quiet.sounds.pending(), 0);
    QCOMPARE(quiet.outputs.calls, QStringList({ "rebuildPitPanel", "refresh html6" }));
}

void PitTrackerTest::startEmptiesTheLog()
{
    PitFixture f;
    f.engine->startButton();
    f.pass(2, 7, 5000);
    f.pass(2, 8, 6000);
    // stopRace keeps the log so the finished race stays visible.
    f.engine->stopRace(0);
    // After the end the log still shows the finished race.
    QCOMPARE(f.tracker.log().count(), 2);
    f.clock.advance(10 * kMsPerSecond);
    f.engine->startButton();
    // The next START empties the log, and visit numbers restart at 1.
    QCOMPARE(f.tracker.log().count(), 0);
    f.pass(2, 7, 30000);
    QCOMPARE(f.tracker.log().at(0).visitNumber, 1);
}

// 249 visits × 2 records + 1 open entry = 499 records, one below kCapacity.
void PitTrackerTest::fullLogRefusesWholePasses()
{
    PitFixture f;
    f.engine->startButton();
    Ms at = 1000;
    // 249 complete visits of karts 1..50 and one open visit of kart 60: 499 records.
    for (int i = 0; i < 249; ++i) {
        // i % 50 cycles through karts 1 to 50, and each pass comes 10 ms after the one before.
        f.pass(2, 1 + i % 50, at += 10);
        f.pass(3, 1 + i % 50, at += 10);
    }
    f.pass(2, 60, at += 10);
    QCOMPARE(f.tracker.log().count(), 499);
    QVERIFY(f.errors.isEmpty());

    const QList<PitEvent> before = f.tracker.log().events();
    // An exit without an entry needs two records: neither is written.
    f.pass(3, 61, at += 10);
    // A pass needing two records is refused whole, leaving the log unchanged and kart 61 with no
    // visit.
    QCOMPARE(f.tracker.log().events(), before);
    QCOMPARE(f.tracker.log().lastPitNumber(61), 0);
    QCOMPARE(f.errors.size(), 1);

    // The open visit still closes: one record fits.
    f.pass(3, 60, at += 10);
    QCOMPARE(f.tracker.log().count(), PitLog::kCapacity);
    // 20 ms: the entry and this exit sit two 10 ms steps apart, with the refused pass between
    // them.
    QCOMPARE(f.tracker.log().pitDuration(60, 1), Ms(10 + 10));
    f.pass(2, 5, at += 10);
    QCOMPARE(f.tracker.log().count(), PitLog::kCapacity);
    // refusedEvents counts records, not passes: two for kart 61 and one for kart 5 make 3.
    QCOMPARE(f.tracker.refusedEvents(), 3);
    QCOMPARE(f.errors.size(), 1); // the operator is told once per race

    // Laps still count.
    f.pass(1, 61, at += 10);
    f.pass(1, 61, at += 60000);
    // A zero pass and one lap of 60010 ms give one valid lap, so the full PIT log does not stop
    // lap counting.
    QCOMPARE(f.engine->data().validLapCount(61), 1);
}

// A query is a word, a kart, a visit number and a direction, split on spaces by printCopyQueries.
// Durations: visit 1 runs 10:00:00 to 10:01:35 = 95000 ms, a repaired visit 0, an open one −2, a
// simplex one −1 and a missing one 0. PitCountText gives finished+open, or a plain count for
// simplex.
void PitTrackerTest::printCopyQueries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    // The stored log of a race: kart 4 in duplex visits (1 complete, 2 repaired, 3 open),
    // kart 9 in simplex.
    QTest::newRow("LastPitNumber") << "LastPitNumber 4"
                                   << "3";
    QTest::newRow("LastEntryNumber") << "LastEntryNumber 4"
                                     << "3";
    QTest::newRow("LastExitNumber") << "LastExitNumber 4"
                                    << "2";
    QTest::newRow("LastPitLaps") << "LastPitLaps 4"
                                 << "11";
    QTest::newRow("duration complete") << "PitDuration 4 1"
                                       << "95000";
    QTest::newRow("duration repaired") << "PitDuration 4 2"
                                       << "0";
    QTest::newRow("duration open") << "PitDuration 4 3"
                                   << "-2";
    QTest::newRow("duration simplex") << "PitDuration 9 1"
                                      << "-1";
    QTest::newRow("duration no visit") << "PitDuration 4 7"
                                       << "0";
    QTest::newRow("status add") << "PitStatus 4 2 out"
                                << "add";
    QTest::newRow("status none") << "PitStatus 4 3 out"
                                 << "";
    QTest::newRow("HasPit") << "HasPit 4 3"
                            << "1";
    QTest::newRow("HasPit none") << "HasPit 5 1"
                                 << "0";
    QTest::newRow("count text open") << "PitCountText 4"
                                     << "2+1";
    QTest::newRow("count text simplex") << "PitCountText 9"
                                        << "1";
    QTest::newRow("count text none") << "PitCountText 5"
                                     << "0";
}

void PitTrackerTest::printCopyQueries()
{
    QFETCH(QString, query);
    QFETCH(QString, expected);
    const DateTimeMs day = fromQDate(QDate(2026, 5, 14));
    // Times of 0 stay 0 (unset); others are added to the day. Every record gets ramp 2.
    auto ev = [day](int kart, const char *dir, Ms in, Ms out, int n, const char *status, int laps) {
        PitEvent e;
        e.kart = kart;
        e.direction = QLatin1String(dir);
        e.entryTime = in ? day + in : 0;
        e.exitTime = out ? day + out : 0;
        e.visitNumber = n;
        e.status = QLatin1String(status);
        e.lapsSoFar = laps;
        e.ramp = 2;
        return e;
    };
    // The log mixes kart 9's record in among kart 4's, so each query must pick out one kart's
    // records.
    const PitLog log({ ev(4, "in", hms(10, 0, 0), 0, 1, "ok", 3), ev(9, "in", hms(10, 0, 5), 0, 1, "ionly", 3),
        ev(4, "out", 0, hms(10, 1, 35), 1, "ok", 3), ev(4, "in", hms(10, 5, 0), 0, 2, "ok", 8),
        ev(4, "out", 0, hms(10, 5, 0), 2, "add", 8), ev(4, "in", hms(10, 9, 0), 0, 3, "ok", 11) });
    const QStringList q = query.split(u' ');
    // QStringList::value gives an empty string for a missing field, so a query without a visit
    // number gets n = 0.
    const int kart = q.value(1).toInt();
    const int n = q.value(2).toInt();
    QString actual;
    if (q[0] == QLatin1String("LastPitNumber"))
        actual = QString::number(log.lastPitNumber(kart));
    else if (q[0] == QLatin1String("LastEntryNumber"))
        actual = QString::number(log.lastEntryNumber(kart));
    else if (q[0] == QLatin1String("LastExitNumber"))
        actual = QString::number(log.lastExitNumber(kart));
    else if (q[0] == QLatin1String("LastPitLaps"))
        actual = QString::number(log.lastPitLaps(kart));
    else if (q[0] == QLatin1String("PitDuration"))
        actual = QString::number(log.pitDuration(kart, n));
    else if (q[0] == QLatin1String("PitStatus"))
        actual = log.pitStatus(kart, n, q.value(3));
    else if (q[0] == QLatin1String("HasPit"))
        actual = log.hasPit(kart, n) ? QStringLiteral("1") : QStringLiteral("0");
    else if (q[0] == QLatin1String("PitCountText"))
        actual = log.pitCountText(kart);
    QCOMPARE(actual, expected);
}

// Off hides the panel and keeps the old rows: the count stays 1 after the exit pass, and a Full
// rebuild then shows 2.
void PitTrackerTest::panelOffAndColumns()
{
    PitFixture f;
    f.engine->startButton();
    f.pass(2, 7, 5000);
    f.showPanel(Mode::Full);
    QCOMPARE(f.panel.rowCount(), 1);
    QVERIFY(f.panel.panelVisible());

    // "OFF" hides the panel and leaves it as it was.
    f.pass(3, 7, 9000);
    f.panel.setMode(Mode::Off);
    f.panel.rebuild();
    QVERIFY(!f.panel.panelVisible());
    QCOMPARE(f.panel.rowCount(), 1);
    f.showPanel(Mode::Full);
    QCOMPARE(f.panel.rowCount(), 2);

    GridLook grid;
    grid.sp_panelsize = 640;
    grid.ch_dobavPIToff = true;
    grid.ch_rampaoff = true;
    grid.R_Grid_Alignment = 2;
    f.panel.setGridLook(grid);
    QCOMPARE(f.panel.panelWidth(), 640);
    // ch_dobavPIToff and ch_rampaoff give zero width to the duration and ramp columns (4 and 7).
    const QList<int> widths = { 60, 25, 75, 75, 0, 50, 60, 0 };
    for (int c = 0; c < widths.size(); ++c)
        QCOMPARE(f.panel.columnWidth(c), widths[c]);
    // R_Grid_Alignment 2 right-aligns the cells, centred vertically.
    QCOMPARE(f.panel.data(f.panel.index(0, PitPanelModel::PITIn), Qt::TextAlignmentRole).toInt(),
        int(Qt::AlignRight | Qt::AlignVCenter));
    const QStringList titles = { "Číslo káry", "PIT", "Vjezd", "Výjezd", "Doba v PIT", "Status", "Dosud Kol", "Rampa" };
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(f.panel.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), titles[c]);
}

// A missing file yields the file defaults, whose col1_color differs from resetValues(). A saved
// GridLook loads back equal. Integers out of range are clamped on load: 2000 becomes 1000 and 3
// becomes 10.
void PitTrackerTest::gridSettingsFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lapora.ini"));
    // Absent keys: the defaults of the file (the fixed colour differs from the reset colour).
    GridLook absent = loadGridLook(GridLookKeys::pitPanel(), path);
    QCOMPARE(absent.col1_color, 12639424);
    QCOMPARE(absent.sp_panelsize, 500);
    QCOMPARE(absent.Ra_panelPITtimerounding, 1);
    QCOMPARE(GridLookKeys::pitPanel().resetValues().col1_color, 15780518);

    GridLook s;
    s.col1_color = 255;
    s.sp_panelsize = 800;
    s.sp_Statussize = 120;
    s.ch_Vyjezdoff = true;
    s.Ra_panelPITtimerounding = 0;
    s.R_Grid_Alignment = 1;
    s.head.font.setBold(true);
    QVERIFY(saveGridLook(s, GridLookKeys::pitPanel(), path));
    QVERIFY(loadGridLook(GridLookKeys::pitPanel(), path) == s);

    // Values out of range come back at the nearest bound.
    IniFile ini(path);
    ini.load();
    // Written straight into the file, past saveGridLook, so that only loading has to clamp them.
    ini.writeInt(QStringLiteral("PITMainGrid"), QStringLiteral("sp_panelsize"), 2000);
    ini.writeInt(QStringLiteral("PITMainGrid"), QStringLiteral("sp_KaraSize"), 3);
    QVERIFY(ini.save());
    const GridLook clamped = loadGridLook(GridLookKeys::pitPanel(), path);
    QCOMPARE(clamped.sp_panelsize, 1000);
    QCOMPARE(clamped.sp_KaraSize, 10);
}

// With a real RunBackup, every log record is written to the backup. Restoring the running race
// gives the same events in the same order, and a tracker loaded with them carries on with the open
// visit.
void PitTrackerTest::backupRowsComeBackInOrder()
{
    QTemporaryDir dir;
    RunBackup backup(dir.path());
    QVERIFY(backup.open());
    QVERIFY(backup.createBackupIndexTable());

    BackupServices services(backup);
    PitFixture f(true, &services);
    f.track.ch_run_backup = true;
    startAtTen(f);
    QVERIFY(f.engine->state().BackupActive);
    f.passAt(2, 7, hms(10, 0, 0));
    f.passAt(2, 8, hms(10, 0, 2));
    f.passAt(3, 8, hms(10, 0, 40, 250));
    f.passAt(2, 7, hms(10, 1, 0)); // repairs kart 7's first visit
    f.passAt(3, 9, hms(10, 1, 10)); // an exit without an entry
    f.passAt(2, 9, hms(10, 2, 0)); // kart 9 in the pit lane when the program dies
    QList<PitEvent> backedUp;
    QVERIFY(backup.pitEvents(f.engine->state().RaceId, &backedUp));
    // Kart 7 in, 8 in, 8 out, 7's added exit and second entry, 9's added entry and exit, 9 in: 8
    // records.
    QCOMPARE(backedUp.size(), 8);
    const QList<PitEvent> original = f.tracker.log().events();

    const RestoredRace restored = backup.restoreRunningRace(f.engine->state().RaceId);
    PitFixture after;
    after.tracker.restore(restored.pitEvents);
    QCOMPARE(after.tracker.log().events(), original);

    // The restored race runs on: kart 9 leaves the pit lane and closes visit 2.
    after.engine->startButton();
    // START empties the log, so the restored events are loaded again after it.
    after.tracker.restore(restored.pitEvents);
    // The last record is kart 9's entry; an exit 30.5 s later closes visit 2.
    after.tracker.processPitPass(3, 9, original.last().entryTime + 30500, PassProcessor::PitRole::Exit);
    QCOMPARE(after.tracker.log().count(), original.size() + 1);
    QCOMPARE(after.tracker.log().pitDuration(9, 2), Ms(30500));
}

QTEST_GUILESS_MAIN(PitTrackerTest)
#include "tst_pittracker.moc"
