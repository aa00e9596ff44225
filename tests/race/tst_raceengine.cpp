/*
 * Drives the race engine through a RaceFixture: each test sets the fixture's clock, settings,
 * track, outputs and services, then calls the engine's button handlers and timer slots directly.
 * Time only moves when a test advances the fixture clock, so each tick slot (race clock, alarm
 * check, cool-down, print, autostart, idle text, system time) is called by hand in the order the
 * engine's timers would fire. Results are read from the engine's state, phase and display, and
 * from the ordered call logs that the fixture's services and outputs keep. Call order is therefore
 * part of what is checked.
 */
#include "support/racefixture.h"

#include "common/timetext.h"

#include <QTest>

using namespace lapora;
using Color = RaceDisplay::Color;
using Output = RaceOutputs::Output;

// Each private slot is a QtTest case; a slot ending in _data supplies the rows for the slot of the
// same name without that suffix.
class RaceEngineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startSetsUpTheRace();
    void startFailuresAreShownAndRaceRuns_data();
    void startFailuresAreShownAndRaceRuns();
    void raceByTimeThroughCoolDownToReady();
    void zeroCoolDownEndsAtOnce_data();
    void zeroCoolDownEndsAtOnce();
    void stopDuringCoolDownChangesOnlyDisplays();
    void stopWithoutPrint_data();
    void stopWithoutPrint();
    void raceWithoutPassesIsInterrupted();
    void liveWebFollowsTcpServer2_data();
    void liveWebFollowsTcpServer2();
    void beaconDuration_data();
    void beaconDuration();
    void autostartPause_data();
    void autostartPause();
    void completionByLaps();
    void recordDetection_data();
    void recordDetection();
    void failedSaveKeepsTheBackup();
    void startsInOneMinuteGetTheirOwnIds();
    void driverNamesAtStart_data();
    void driverNamesAtStart();
    void systemTimeChangeWarning_data();
    void systemTimeChangeWarning();
    void stopWithoutRaceBeeps();
};

void RaceEngineTest::startSetsUpTheRace()
{
    RaceFixture f;
    // The checks below read these track fields as an 8 minute race of 30 laps.
    f.track.hodiny = 0;
    f.track.minuty = 8;
    f.track.sekundy = 0;
    f.track.kola = 30;
    f.track.ch_run_backup = true;
    f.settings.RTSuse = true;
    f.outputs.turnOnAll();
    // Two races are already stored for the fixture's day, so the new race must get number 3.
    f.services.storedPerDay[dayNumber(f.clock.now())] = 2;

    f.engine->startButton();

    const RaceState &r = f.engine->state();
    QVERIFY(r.RaceRunning);
    QCOMPARE(f.engine->phase(), RacePhase::Running);
    // The id is the start time in yyMMddHHmm form, the same form startsInOneMinuteGetTheirOwnIds
    // builds it with.
    QCOMPARE(r.RaceId, QStringLiteral("2605141430"));
    QCOMPARE(r.RaceNumber, 3);
    QCOMPARE(r.RaceLaps, 30);
    QCOMPARE(r.PlannedEnd, r.StartTime + hms(0, 8, 0));
    QVERIFY(r.BackupActive);
    QVERIFY(f.link.SemaforOn);
    QVERIFY(f.link.rtsRequested);
    QVERIFY(f.link.RaceFlag);
    QVERIFY(f.engine->alarmArmed());

    const RaceDisplay &d = f.engine->display();
    QCOMPARE(d.statusText, QStringLiteral("Běží závod číslo: 3"));
    QCOMPARE(d.statusBarText, QStringLiteral("Běží závod číslo: 3    (2605141430)"));
    QCOMPARE(d.statusColor, Color::Green);
    QCOMPARE(d.clocks[RaceDisplay::Remaining].text, QStringLiteral("0:08:00"));
    // The fixture clock starts at 14:30:00, so the planned end is 14:30:00 + 0:08:00 = 14:38:00.
    QCOMPARE(d.clocks[RaceDisplay::PlannedEnd].text, QStringLiteral("14:38:00"));
    QCOMPARE(d.clocks[RaceDisplay::Start].text, QStringLiteral("14:30:00"));
    QCOMPARE(d.clocks[RaceDisplay::Elapsed].text, QStringLiteral("00:00:00"));
    for (const auto &c : d.clocks)
        QCOMPARE(c.color, Color::Lime);
    QVERIFY(!d.startEnabled);
    QVERIFY(d.raceLocked);
    QVERIFY(d.editDriverNamesEnabled);
    QCOMPARE(d.settingsHeading, QStringLiteral("Během závodu lze měnit pouze nastavení HW"));

    // With every output on, the refreshes come in this fixed order, and the pass lists are cleared
    // before any of them.
    QCOMPARE(f.outputs.refreshes(), QStringList({ "html1", "win2", "html3", "tcp1 running", "tcp2", "win4", "html6" }));
    QCOMPARE(f.outputs.calls.first(), QStringLiteral("clearPassLists"));
    // Start calls services in this order; the backup steps appear only because ch_run_backup is
    // set.
    QCOMPARE(f.services.calls,
        QStringList({ "writeLastRun 2605141430", "initBackup", "loadTop10 Okruh", "backupDriverNames" }));

    // A second START changes nothing.
    f.clock.advance(5000);
    f.engine->startRace();
    QCOMPARE(f.engine->state().RaceId, QStringLiteral("2605141430"));
    QCOMPARE(f.engine->state().StartTime, r.StartTime);

    // The race clock: elapsed plus one second, remaining to the planned end.
    f.clock.advance(60000);
    f.engine->onRaceClockTick();
    // 5 000 + 60 000 ms = 65 s have passed since start, so elapsed shows 65 + 1 = 66 s as 0:01:06,
    // and remaining shows 480 − 65 = 415 s as 0:06:55.
    QCOMPARE(f.engine->display().clocks[RaceDisplay::Elapsed].text, QStringLiteral("0:01:06"));
    QCOMPARE(f.engine->display().clocks[RaceDisplay::Remaining].text, QStringLiteral("0:06:55"));
}

void RaceEngineTest::startFailuresAreShownAndRaceRuns_data()
{
    QTest::addColumn<bool>("lastRun");
    QTest::addColumn<bool>("backupInit");
    QTest::addColumn<bool>("backupNames");
    QTest::addColumn<QString>("statusBar");
    QTest::addColumn<bool>("backupActive");

    // Each row makes one start step fail. The race still runs and the status bar shows that step's
    // message. The backup stays active only when the last-run write is the step that failed.
    QTest::newRow("LastRun") << true << false << false << "Selhal zápis Last Run." << true;
    QTest::newRow("backup init") << false << true << false
                                 << "POZOR selhala inicializace záloh. Zálohy časů se neprovádí !" << false;
    QTest::newRow("backup names") << false << false << true
                                  << "POZOR selhalo vložení jezdců do zálohy. Zálohy časů se neprovádí !" << false;
}

void RaceEngineTest::startFailuresAreShownAndRaceRuns()
{
    QFETCH(bool, lastRun);
    QFETCH(bool, backupInit);
    QFETCH(bool, backupNames);
    QFETCH(QString, statusBar);
    QFETCH(bool, backupActive);

    RaceFixture f;
    f.track.ch_run_backup = true;
    f.services.failLastRun = lastRun;
    f.services.failBackupInit = backupInit;
    f.services.failBackupNames = backupNames;
    f.engine->startButton();
    QVERIFY(f.engine->state().RaceRunning);
    QCOMPARE(f.engine->display().statusBarText, statusBar);
    QCOMPARE(f.engine->state().BackupActive, backupActive);
    // After a failed backup init, the driver names must not be written to the backup.
    if (backupInit)
        QVERIFY(!f.services.calls.contains(QStringLiteral("backupDriverNames")));
}

void RaceEngineTest::raceByTimeThroughCoolDownToReady()
{
    RaceFixture f;
    // A 5 minute race with a cool-down of 0 min 3 s, an autostart pause of 0:02 and printing at
    // the end.
    f.track.minuty = 5;
    f.track.Ed_Prodleva_min = 0;
    f.track.Ed_Prodleva = 3;
    f.track.ch_run_backup = true;
    f.settings.Ch_autostart = true;
    f.settings.ed_autostart_minuty = 0;
    f.settings.ed_autostart_sekundy = 2;
    f.settings.ch_tisk_vysl = true;
    // Only the two TCP servers are on, so the alarm's refreshes below list just those two.
    f.outputs.on = { int(Output::TcpServer1), int(Output::TcpServer2) };

    f.engine->startButton();
    const QString raceId = f.engine->state().RaceId;
    // Kart 7 gets a zero pass and one lap, so the race has passes and is saved rather than treated
    // as interrupted.
    f.addLap(7, 0, 12000);
    f.addLap(7, 1, 41000);
    // The logs are cleared so the checks below see only what the race end does.
    f.services.calls.clear();
    f.outputs.calls.clear();

    // One second before the planned end nothing happens; at the planned second the alarm fires.
    f.clock.advance(hms(0, 4, 59));
    // 4:59 after start, one second short of the 5:00 planned end.
    f.engine->onAlarmCheck();
    QCOMPARE(f.engine->phase(), RacePhase::Running);
    f.clock.advance(1000);
    f.engine->onAlarmCheck();
    QCOMPARE(f.engine->phase(), RacePhase::CoolDown);
    QVERIFY(!f.engine->alarmArmed());
    QCOMPARE(
        f.engine->display().statusText, QStringLiteral("Závod skončil, běží nastavená prodleva pro dojezd: 00:03"));
    QCOMPARE(f.engine->display().clocks[RaceDisplay::Elapsed].text, QStringLiteral("--:--:--"));
    QCOMPARE(f.engine->display().clocks[RaceDisplay::Elapsed].color, Color::Silver);
    QVERIFY(!f.link.SemaforOn);
    QVERIFY(!f.link.rtsRequested);
    QVERIFY(f.link.MajakOn);
    QCOMPARE(f.outputs.refreshes(), QStringList({ "tcp1 stopped", "tcp2" }));
    // During the cool-down RaceRunning stays set; only the phase has changed.
    QVERIFY(f.engine->state().RaceRunning);

    f.tickCoolDown(1);
    QCOMPARE(
        f.engine->display().statusText, QStringLiteral("Závod skončil, běží nastavená prodleva pro dojezd: 00:02"));
    f.tickCoolDown(1);
    QCOMPARE(f.engine->phase(), RacePhase::CoolDown);
    f.tickCoolDown(1); // three seconds after the cool-down began
    QVERIFY(!f.engine->state().RaceRunning);
    QCOMPARE(f.engine->phase(), RacePhase::AutostartPause);
    QCOMPARE(f.engine->display().statusBarText.left(27), QStringLiteral("Ukládání dat do databáze"));
    // The end-of-race calls in order are: a beacon of 20 s (max of 20 and 3 + 1, as
    // beaconDuration's rows show), storing bracketed by on and off, the top-10 merge, the save,
    // the backup closed under the same id, ch_jmeno 1 since no record was written, and the time
    // sync.
    QCOMPARE(f.services.calls,
        QStringList({ "startBeacon 20", "storing on", "mergeTop10 10000 90", "saveRace " + raceId,
            "closeBackup " + raceId, "ch_jmeno 1", "timeSyncAfterRace", "storing off" }));
    QVERIFY(f.engine->display().startEnabled);
    QVERIFY(!f.engine->display().raceLocked);
    QCOMPARE(f.engine->display().autostartText, QStringLiteral("0:00:02"));
    QVERIFY(f.engine->display().autostartLabelVisible);
    // Printing waits for its own timer, which is why printRace is not yet in the log.
    QVERIFY(f.engine->printTimerRunning());

    f.clock.advance(1000);
    f.engine->onPrintTimer();
    QVERIFY(f.services.calls.contains("printRace " + raceId));
    QVERIFY(!f.engine->state().PrintAtEnd);
    // The next race number is 2 now that this race is stored.
    QCOMPARE(f.engine->display().statusText, QStringLiteral("Neběží žádný závod. Příští závod číslo: 2"));
    QCOMPARE(f.engine->display().statusColor, Color::Navy);

    // The 0:02 pause takes two autostart ticks to count down to Ready, which returns the engine to
    // Idle.
    f.engine->onAutostartTick();
    QCOMPARE(f.engine->display().autostartText, QStringLiteral("0:00:01"));
    f.engine->onAutostartTick();
    QCOMPARE(f.engine->display().autostartText, QStringLiteral("Ready"));
    QCOMPARE(f.engine->phase(), RacePhase::Idle);

    // A new START switches a running beacon off.
    QVERIFY(f.link.MajakOn);
    f.clock.advance(60000);
    f.engine->startButton();
    QVERIFY(!f.link.MajakOn);
}

void RaceEngineTest::zeroCoolDownEndsAtOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("STOP") << "stop";
    QTest::newRow("alarm") << "alarm";
    QTest::newRow("laps complete") << "laps";
}

// With a zero cool-down, each of the three ways a race can end must save the race and finish
// within the same call, leaving no cool-down timer running.
void RaceEngineTest::zeroCoolDownEndsAtOnce()
{
    QFETCH(QString, how);
    RaceFixture f;
    f.track.Ed_Prodleva = 0;
    f.track.Ed_Prodleva_min = 0;
    f.track.kola = 2;
    f.engine->startButton();
    f.addLap(3, 0, 5000);
    f.addLap(3, 1, 40000);
    if (how == "stop") {
        f.engine->stopButton();
    } else if (how == "alarm") {
        // track.duration() is the race length, so the clock sits exactly on the planned end.
        f.clock.advance(f.track.duration());
        f.engine->onAlarmCheck();
    } else {
        // This third pass gives kart 3 two laps, which reaches kola = 2.
        f.addLap(3, 2, 40000);
        f.engine->checkCompleteByLaps();
    }
    QVERIFY(!f.engine->state().RaceRunning);
    QVERIFY(!f.engine->coolDownRunning());
    QVERIFY(f.services.calls.contains("saveRace " + f.engine->state().RaceId));
}

void RaceEngineTest::stopDuringCoolDownChangesOnlyDisplays()
{
    RaceFixture f;
    // A cool-down of 1 min 0 s, which is 60 cool-down ticks.
    f.track.Ed_Prodleva_min = 1;
    f.track.Ed_Prodleva = 0;
    f.engine->startButton();
    f.addLap(1, 0, 1000);
    f.engine->stopButton();
    f.tickCoolDown(10);
    const QString status = f.engine->display().statusText;
    const int left = f.engine->state().CoolDownLeft;
    f.services.calls.clear();
    f.outputs.calls.clear();

    // A second STOP during the cool-down must leave the counter, the texts, the services and the
    // outputs untouched.
    f.engine->stopButton();
    QCOMPARE(f.engine->phase(), RacePhase::CoolDown);
    QCOMPARE(f.engine->state().CoolDownLeft, left);
    QCOMPARE(f.engine->display().statusText, status);
    QVERIFY(f.services.calls.isEmpty()); // no second beacon run either
    QVERIFY(f.outputs.calls.isEmpty());
    QCOMPARE(f.engine->display().clocks[RaceDisplay::Remaining].text, QStringLiteral("--:--:--"));

    // The rest of the cool-down still runs to its end: 60 s after it began.
    f.tickCoolDown(49);
    // 10 + 49 = 59 ticks, one short of the 60 s cool-down.
    QVERIFY(f.engine->state().RaceRunning);
    f.tickCoolDown(1);
    QVERIFY(!f.engine->state().RaceRunning);
    QCOMPARE(f.engine->display().statusBarText.isEmpty(), false);
}

void RaceEngineTest::stopWithoutPrint_data()
{
    QTest::addColumn<bool>("ignoreCoolDown");
    QTest::addColumn<bool>("withoutDb");
    QTest::addColumn<bool>("duringCoolDown");
    QTest::addColumn<bool>("endsAtOnce");
    QTest::addColumn<bool>("saved");

    // The columns are: the ignore-cool-down option, the skip-database option, whether STOP was
    // pressed first, whether the race is over right after stopWithoutPrint, and whether the race
    // was saved. Only the skip-database row leaves the race unsaved.
    QTest::newRow("ignore cool-down") << true << false << false << true << true;
    QTest::newRow("keep cool-down") << false << false << false << false << true;
    QTest::newRow("without database") << true << true << false << true << false;
    QTest::newRow("during cool-down, ignore") << true << false << true << false << true;
    QTest::newRow("during cool-down, keep") << false << false << true << false << true;
}

void RaceEngineTest::stopWithoutPrint()
{
    QFETCH(bool, ignoreCoolDown);
    QFETCH(bool, withoutDb);
    QFETCH(bool, duringCoolDown);
    QFETCH(bool, endsAtOnce);
    QFETCH(bool, saved);

    RaceFixture f;
    f.settings.ed_sbt_ignoredojezd = ignoreCoolDown;
    f.settings.ed_sbt_bezDB = withoutDb;
    // Switching the beacon off at once is what the during-cool-down, ignore row checks.
    f.settings.ed_sbt_MajakOFFASAP = true;
    // A 20 s cool-down, so the rows that keep it need up to 20 more ticks to finish.
    f.track.Ed_Prodleva = 20;
    f.engine->startButton();
    f.addLap(4, 0, 3000);
    f.addLap(4, 1, 45000);
    if (duringCoolDown) {
        f.engine->stopButton();
        f.tickCoolDown(5);
        QVERIFY(f.link.MajakOn);
    }
    f.engine->stopWithoutPrint();
    // RaceRunning being false means the race is over, hence the negation.
    QCOMPARE(!f.engine->state().RaceRunning, endsAtOnce);
    QVERIFY(!f.engine->state().PrintAtEnd);

    if (duringCoolDown && ignoreCoolDown) {
        // Ends at the next tick, the beacon switched off and not started again.
        QVERIFY(f.engine->state().RaceRunning);
        QVERIFY(!f.link.MajakOn);
        QVERIFY(f.engine->state().RaceInterrupted);
        f.tickCoolDown(1);
        QVERIFY(!f.engine->state().RaceRunning);
        QVERIFY(!f.link.MajakOn);
        QCOMPARE(f.services.calls.filter("startBeacon").size(), 1);
    } else if (!endsAtOnce) {
        f.tickCoolDown(20);
        QVERIFY(!f.engine->state().RaceRunning);
    }
    QCOMPARE(f.services.calls.filter("saveRace").size(), saved ? 1 : 0);
    // The race counts as interrupted when nothing was saved, or when the cool-down that STOP had
    // already started was cut short.
    QCOMPARE(f.engine->state().RaceInterrupted, !saved || (duringCoolDown && ignoreCoolDown));

    // Printing is skipped.
    f.engine->onPrintTimer();
    QVERIFY(f.services.calls.filter("printRace").isEmpty());
    QVERIFY(f.engine->display().statusText.startsWith(QStringLiteral("Neběží žádný závod. Příští závod číslo: ")));
}

void RaceEngineTest::raceWithoutPassesIsInterrupted()
{
    RaceFixture f;
    f.settings.Ch_autostart = true;
    f.track.ch_run_backup = true;
    f.outputs.on = { int(Output::HtmlMonitor3), int(Output::TcpServer2), int(Output::HtmlMonitor6) };
    f.engine->startButton();
    QCOMPARE(f.engine->state().RaceNumber, 1);
    const QString raceId = f.engine->state().RaceId;
    f.services.calls.clear();
    f.outputs.calls.clear();

    // No lap has been driven, so the race is ended without a save.
    f.engine->stopWithoutPrint(); // ignores the cool-down by default
    QVERIFY(!f.engine->state().RaceRunning);
    QCOMPARE(f.engine->display().statusText, QStringLiteral("Přerušený závod bez jediného průjezdu"));
    QCOMPARE(f.engine->display().statusColor, Color::Olive);
    QVERIFY(f.engine->state().RaceInterrupted);
    // With no lap there is no record candidate, so it holds kMissingTime.
    QCOMPARE(f.engine->state().RecordCandidate, kMissingTime);
    // No save, top-10 merge, ch_jmeno or time sync here: only the beacon, the storing bracket and
    // closing the backup.
    QCOMPARE(f.services.calls, QStringList({ "startBeacon 20", "storing on", "closeBackup " + raceId, "storing off" }));
    QCOMPARE(f.outputs.refreshes(), QStringList({ "tcp2", "html3", "tcp2", "html6" }));
    QVERIFY(!f.engine->state().AutostartPause);
    // Neither an autostart pause nor printing follows an interrupted race; the interrupted-race
    // text stays until the idle text timer fires.
    QVERIFY(!f.engine->printTimerRunning());
    QVERIFY(f.engine->idleTextTimerRunning());

    f.engine->onIdleTextTimer();
    QCOMPARE(f.engine->display().statusText, QStringLiteral("Neběží žádný závod. Příští závod číslo: 1"));
    QCOMPARE(f.engine->display().statusColor, Color::Navy);

    // The next race gets the same number.
    f.clock.advance(60000);
    f.engine->startButton();
    QCOMPARE(f.engine->state().RaceNumber, 1);
}

void RaceEngineTest::liveWebFollowsTcpServer2_data()
{
    QTest::addColumn<bool>("othersOn");
    QTest::addColumn<bool>("withPasses");
    QTest::newRow("all outputs, race with passes") << true << true;
    QTest::newRow("all outputs, interrupted race") << true << false;
    QTest::newRow("only the live page, race with passes") << false << true;
    QTest::newRow("only the live page, interrupted race") << false << false;
}

void RaceEngineTest::liveWebFollowsTcpServer2()
{
    // The live results page is an output of its own: it is refreshed wherever TCP server 2 is,
    // right after it, and whether the TCP servers are on or not.
    QFETCH(bool, othersOn);
    QFETCH(bool, withPasses);
    RaceFixture f;
    f.track.Ed_Prodleva_min = 0;
    f.track.Ed_Prodleva = 0; // the race ends at STOP
    if (othersOn)
        f.outputs.turnOnAll();
    // LiveWeb is turned on in every row, either on top of all other outputs or alone.
    f.outputs.on.insert(int(Output::LiveWeb));

    f.engine->startButton();
    if (othersOn)
        QCOMPARE(f.outputs.refreshes(),
            QStringList({ "html1", "win2", "html3", "tcp1 running", "tcp2", "live", "win4", "html6" }));
    else
        QCOMPARE(f.outputs.refreshes(), QStringList({ "live" }));
    if (withPasses) {
        f.addLap(4, 0, 3000);
        f.addLap(4, 1, 45000);
    }
    f.outputs.calls.clear();
    f.engine->stopButton();
    QVERIFY(!f.engine->state().RaceRunning);

    const QStringList refreshes = f.outputs.refreshes();
    QVERIFY(refreshes.contains(QStringLiteral("live")));
    if (othersOn) {
        // The live page is refreshed as many times as TCP server 2, and each tcp2 entry is
        // directly followed by live.
        QCOMPARE(refreshes.count(QStringLiteral("live")), refreshes.count(QStringLiteral("tcp2")));
        for (int i = 0; i < refreshes.size(); ++i)
            if (refreshes[i] == QStringLiteral("tcp2"))
                QCOMPARE(refreshes.value(i + 1), QStringLiteral("live"));
    } else {
        // With only the live page on, every logged refresh is live.
        QVERIFY(refreshes.count(QStringLiteral("live")) == refreshes.size());
    }
}

void RaceEngineTest::beaconDuration_data()
{
    QTest::addColumn<int>("beaconTime");
    QTest::addColumn<int>("coolDown");
    QTest::addColumn<int>("seconds");
    // The expected seconds fit max(beacon time, cool-down + 1). A 60 s cool-down gives 61. A 90 s
    // beacon outlasts 31. With no cool-down the beacon's own 20 s is used. Equal values of 20 give
    // 21.
    QTest::newRow("20 s, 1:00") << 20 << 60 << 61;
    QTest::newRow("90 s, 0:30") << 90 << 30 << 90;
    QTest::newRow("20 s, no cool-down") << 20 << 0 << 20;
    QTest::newRow("equal") << 20 << 20 << 21;
}

void RaceEngineTest::beaconDuration()
{
    QFETCH(int, beaconTime);
    QFETCH(int, coolDown);
    QFETCH(int, seconds);
    RaceFixture f;
    f.settings.ED_MajakTime = beaconTime;
    // The cool-down is split into minutes and seconds, so 90 s would become 1 and 30.
    f.track.Ed_Prodleva_min = coolDown / 60;
    f.track.Ed_Prodleva = coolDown % 60;
    f.engine->startButton();
    f.addLap(2, 0, 1000);
    f.engine->stopButton();
    QVERIFY(f.link.MajakOn);
    QCOMPARE(f.services.beaconSeconds, seconds);

    // Without a beacon on the relay board nothing is switched.
    RaceFixture g;
    g.services.beacon = false;
    g.engine->startButton();
    // STOP on a race with no passes still runs the beacon step, which must switch nothing without
    // a beacon.
    g.engine->stopButton();
    QVERIFY(!g.link.MajakOn);
}

void RaceEngineTest::autostartPause_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("ticksToReady");
    // ticksToReady is minutes × 60 + seconds; a 0:00 pause means no pause at all.
    QTest::newRow("0:05") << 0 << 5 << 5;
    QTest::newRow("1:00") << 1 << 0 << 60;
    QTest::newRow("zero pause: none") << 0 << 0 << 0;
}

void RaceEngineTest::autostartPause()
{
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(int, ticksToReady);

    RaceFixture f;
    f.settings.Ch_autostart = true;
    f.settings.ed_autostart_minuty = minutes;
    f.settings.ed_autostart_sekundy = seconds;
    f.engine->setAutostartDisplay(10);
    QVERIFY(f.engine->display().autostartVisible);
    QCOMPARE(f.engine->display().autostartText, QStringLiteral("Ready"));

    f.engine->startButton();
    // While the race runs, the autostart text is shown in silver.
    QCOMPARE(f.engine->display().autostartColor, Color::Silver);
    f.addLap(9, 0, 1000);
    f.engine->stopWithoutPrint();
    QVERIFY(!f.engine->state().RaceRunning);

    // The pause holds for exactly ticksToReady ticks: it is set before each tick and cleared after
    // the last.
    for (int i = 0; i < ticksToReady; ++i) {
        QVERIFY2(f.engine->state().AutostartPause, qPrintable(QString::number(i)));
        QVERIFY(f.engine->display().autostartText != QStringLiteral("Ready"));
        f.engine->onAutostartTick();
    }
    QVERIFY(!f.engine->state().AutostartPause);
    QVERIFY(!f.engine->autostartTimerRunning());
    QCOMPARE(f.engine->display().autostartText, QStringLiteral("Ready"));
    QVERIFY(!f.engine->display().autostartLabelVisible);

    // START during a pause starts the race and ends the pause.
    f.engine->setAutostartDisplay(1);
    f.clock.advance(60000);
    f.engine->startButton();
    QVERIFY(f.engine->state().RaceRunning);
    QVERIFY(!f.engine->state().AutostartPause);
    QCOMPARE(f.engine->display().autostartText, QStringLiteral("Ready"));

    // Autostart off hides the group whatever the state.
    f.settings.Ch_autostart = false;
    f.engine->setAutostartDisplay(1);
    QVERIFY(!f.engine->display().autostartVisible);
    QVERIFY(!f.engine->state().AutostartPause);
}

void RaceEngineTest::completionByLaps()
{
    RaceFixture f;
    f.track.kola = 3;
    f.engine->startButton();
    // Kart 1 and 2 drive, kart 3 only makes its zero pass.
    for (int k : { 1, 2, 3 })
        f.addLap(k, 0, 2000 + k);
    f.addLap(2, 1, 41000);
    // Kart 1 reaching 3 laps is not enough while kart 2, which has laps, still lacks them. Kart 3,
    // with only its zero pass, does not hold the race back.
    for (int lap = 1; lap <= 3; ++lap) {
        f.addLap(1, lap, 40000);
        f.engine->checkCompleteByLaps();
        QVERIFY(f.engine->state().RaceRunning);
    }
    f.addLap(2, 2, 41000);
    f.engine->checkCompleteByLaps();
    QCOMPARE(f.engine->phase(), RacePhase::Running);
    f.addLap(2, 3, 41000);
    f.engine->checkCompleteByLaps();
    QVERIFY(!f.engine->state().RaceRunning); // no cool-down on this track
}

void RaceEngineTest::recordDetection_data()
{
    QTest::addColumn<bool>("autoRecord");
    QTest::addColumn<bool>("saveAtEnd");
    QTest::addColumn<qint64>("trackRecord");
    QTest::addColumn<qint64>("bestLap");
    QTest::addColumn<QString>("expectCall");
    QTest::addColumn<QString>("flag");

    const qint64 none = kMissingTime;
    // The columns are: the auto-record option, ending by STOP (otherwise by stopWithoutPrint), the
    // track's stored record, the best lap driven, the expected record write and the ch_jmeno
    // entry. A record is written only with the option on, a STOP end, and a best lap faster than
    // the stored one or no stored one at all. A 9 000 and 9 100 ms pair of laps writes nothing.
    // ch_jmeno 0 goes with a write.
    QTest::newRow("off: flag true") << false << true << none << qint64(40000) << QString() << "ch_jmeno 1";
    QTest::newRow("new record") << true << true << qint64(41000) << qint64(40500)
                                << "writeTrackRecord Okruh 2605141430 40500"
                                << "ch_jmeno 0";
    QTest::newRow("first record") << true << true << none << qint64(40500) << "writeTrackRecord Okruh 2605141430 40500"
                                  << "ch_jmeno 0";
    QTest::newRow("not faster") << true << true << qint64(40000) << qint64(40500) << QString() << "ch_jmeno 1";
    QTest::newRow("not stored: no record") << true << false << none << qint64(40500) << QString() << "ch_jmeno 1";
    QTest::newRow("below the limit only") << true << true << none << qint64(9000) << QString() << "ch_jmeno 1";
}

void RaceEngineTest::recordDetection()
{
    QFETCH(bool, autoRecord);
    QFETCH(bool, saveAtEnd);
    QFETCH(qint64, trackRecord);
    QFETCH(qint64, bestLap);
    QFETCH(QString, expectCall);
    QFETCH(QString, flag);

    RaceFixture f;
    f.settings.ch_auto_rekord = autoRecord;
    // With bezDB set, the stopWithoutPrint row ends without storing, while the STOP rows still
    // reach the record check.
    f.settings.ed_sbt_bezDB = true;
    f.services.trackRecord = trackRecord;
    f.engine->startButton();
    f.addLap(5, 0, 1000);
    f.addLap(5, 1, bestLap);
    // The second lap is 100 ms slower, so lap 1 holds the best time.
    f.addLap(5, 2, bestLap + 100);
    if (saveAtEnd)
        f.engine->stopButton();
    else
        f.engine->stopWithoutPrint();
    QVERIFY(!f.engine->state().RaceRunning);
    QCOMPARE(f.services.calls.filter("writeTrackRecord").join(""), expectCall);
    QCOMPARE(f.services.calls.filter("ch_jmeno"), QStringList({ flag }));
    if (!expectCall.isEmpty()) {
        QCOMPARE(f.engine->display().statusBarText, QStringLiteral("!!!! Nový rekord tratě !!!!"));
        // The record is shown with TimeText::lap in its display form.
        QCOMPARE(f.engine->display().recordText, TimeText::lap(bestLap, TimeText::Zeros::Display));
    }
}

void RaceEngineTest::failedSaveKeepsTheBackup()
{
    RaceFixture f;
    f.track.ch_run_backup = true;
    f.services.failSave = true;
    f.engine->startButton();
    f.addLap(1, 0, 1000);
    f.engine->stopButton();
    QVERIFY(!f.engine->state().RaceRunning);
    // A failed save must leave the backup open, so closeBackup is never called.
    QVERIFY(f.services.calls.filter("closeBackup").isEmpty());
}

void RaceEngineTest::startsInOneMinuteGetTheirOwnIds()
{
    // A false start stopped at once and started again: storing the second race under the
    // first one's id would replace the first.
    RaceFixture f;
    f.track.ch_run_backup = true;
    const QDateTime start = lapora::toQDateTime(f.clock.now());
    QStringList ids;
    // Three races start 5 s apart, all inside one minute. Each id must still be one minute later
    // than the one before, so no save reuses an earlier race's id.
    for (int race = 0; race < 3; ++race) {
        f.engine->startButton();
        ids.append(f.engine->state().RaceId);
        f.addLap(1, 0, 1000);
        f.engine->stopButton();
        QVERIFY(!f.engine->state().RaceRunning);
        f.clock.advance(5000);
    }
    QCOMPARE(ids,
        QStringList(
            { start.toString(QStringLiteral("yyMMddHHmm")), start.addSecs(60).toString(QStringLiteral("yyMMddHHmm")),
                start.addSecs(120).toString(QStringLiteral("yyMMddHHmm")) }));
    QCOMPARE(f.services.calls.filter(QStringLiteral("saveRace")),
        QStringList({ "saveRace " + ids[0], "saveRace " + ids[1], "saveRace " + ids[2] }));
}

void RaceEngineTest::driverNamesAtStart_data()
{
    QTest::addColumn<bool>("trackPriority");
    QTest::addColumn<QStringList>("defined");
    QTest::addColumn<QString>("kart1");
    QTest::addColumn<QString>("kart2");

    // With track priority, only the track's own name for kart 1 is used and kart 2 is left empty,
    // whatever the definitions hold. Without it, the definitions fill karts in order. With no
    // definitions, every name is emptied.
    QTest::newRow("track table wins") << true << QStringList({ "Def1", "Def2" }) << "Trať1"
                                      << "";
    QTest::newRow("definitions") << false << QStringList({ "Def1", "Def2" }) << "Def1"
                                 << "Def2";
    QTest::newRow("none: emptied") << false << QStringList() << ""
                                   << "";
}

void RaceEngineTest::driverNamesAtStart()
{
    QFETCH(bool, trackPriority);
    QFETCH(QStringList, defined);
    QFETCH(QString, kart1);
    QFETCH(QString, kart2);

    RaceFixture f;
    f.track.ch_defince_priorita = trackPriority;
    f.track.names[0] = QStringLiteral("Trať1");
    f.services.definedNames = defined;
    // A list of kMaxKart names in which index i is kart i + 1, so index 49 shows up as
    // DriverName[50].
    QStringList old(RaceData::kMaxKart);
    old[1] = old[49] = QStringLiteral("stará");
    f.engine->setDriverNames(old);
    QCOMPARE(f.engine->data().DriverName[50], QStringLiteral("stará"));
    f.engine->startButton();
    QCOMPARE(f.engine->data().DriverName[1], kart1);
    QCOMPARE(f.engine->data().DriverName[2], kart2);
    // Kart 50's old name is cleared at start in every row.
    QCOMPARE(f.engine->data().DriverName[50], QString());
}

void RaceEngineTest::systemTimeChangeWarning_data()
{
    QTest::addColumn<bool>("option");
    QTest::addColumn<bool>("running");
    QTest::addColumn<qint64>("jump");
    QTest::addColumn<int>("messages");
    // A warning needs the option on, a running race, and a jump larger than a drift of 500 ms. A
    // jump of an hour backwards warns just as one forwards would.
    QTest::newRow("jump during race") << true << true << qint64(-3600000) << 1;
    QTest::newRow("option off") << false << true << qint64(3600000) << 0;
    QTest::newRow("no race") << true << false << qint64(3600000) << 0;
    QTest::newRow("small drift") << true << true << qint64(500) << 0;
}

void RaceEngineTest::systemTimeChangeWarning()
{
    QFETCH(bool, option);
    QFETCH(bool, running);
    QFETCH(qint64, jump);
    QFETCH(int, messages);

    RaceFixture f;
    f.settings.cb_system_time_changed = option;
    if (running)
        f.engine->startButton();
    // The first check sets the baseline; the second sees the wall clock moved by jump beyond the 1
    // s advance.
    f.clock.advance(1000);
    f.engine->onSystemTimeCheck();
    f.clock.jumpWallClock(jump);
    f.clock.advance(1000);
    f.engine->onSystemTimeCheck();
    int shown = 0;
    for (const Notices::Entry &n : f.notices.entries())
        shown += n.text == QStringLiteral("POZOR Došlo ke změně systémového času/data.")
            && n.caption == QStringLiteral("Lapora");
    QCOMPARE(shown, messages);
    // The warning goes out as a notice and never as a prompt.
    QVERIFY(f.prompt.asked.isEmpty());
}

void RaceEngineTest::stopWithoutRaceBeeps()
{
    RaceFixture f;
    f.engine->stopButton();
    f.engine->stopWithoutPrint();
    // Each stop variant pressed with no race running beeps once and calls no service.
    QCOMPARE(f.prompt.beeps, 2);
    QVERIFY(f.services.calls.isEmpty());
}

QTEST_GUILESS_MAIN(RaceEngineTest)
#include "tst_raceengine.moc"
