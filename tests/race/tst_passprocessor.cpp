/*
 * Drives the pass processor through a RaceFixture that wires the engine, the pass processor, the
 * outputs, the sound queue and a fake clock together. Each test sets hardware, track and settings
 * fields, then presses START or lets a pass start the race. It feeds passes as a ramp, a kart and
 * a millisecond offset from the fixture's origin. It then checks the engine's race data and state,
 * the output rows and calls, the pending sounds, the backup rows and the error list. Most tests
 * call standardHardware() first; roles() sets ramp 2's flags itself.
 */
#include "support/racefixture.h"

#include <QTest>

using namespace lapora;

class PassProcessorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void minimumLap_data();
    void minimumLap();
    void ignoredPassStartsTheNextLap();
    void duplicateDroppedWithoutSound();
    void lapLimitDropsButSounds();
    void automaticStart();
    void roles_data();
    void roles();
    void relayCommands();
    void completionByLapsWithAKartWithoutLaps();
    void kartNumbersOutsideTheTable_data();
    void kartNumbersOutsideTheTable();
    void passBeforeTheStart();
    void soundsPlayOneByOne();
    void backupRows();
    void noRaceNoPass();
};

// The lower limit is 50 s. A lap of exactly 50000 ms is still ignored and 50001 ms counts; with
// the limit switched off, even a 1 ms lap counts.
void PassProcessorTest::minimumLap_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<qint64>("lap");
    QTest::addColumn<bool>("counted");
    QTest::newRow("50.000 s ignored") << true << qint64(50000) << false;
    QTest::newRow("50.001 s counted") << true << qint64(50001) << true;
    QTest::newRow("inactive: 10 s counted") << false << qint64(10000) << true;
    QTest::newRow("inactive: 1 ms counted") << false << qint64(1) << true;
}

void PassProcessorTest::minimumLap()
{
    QFETCH(bool, active);
    QFETCH(qint64, lap);
    QFETCH(bool, counted);
    RaceFixture f;
    f.standardHardware();
    f.track.ch_kola_limit_ignore = active;
    f.track.ed_spodni_limit_kola = 50;
    f.engine->startButton();
    // The pass at 20000 is kart 8's zero pass, which validLapCount does not count. The second
    // pass, lap ms later, is the one the limit judges.
    f.pass(1, 8, 20000);
    f.pass(1, 8, 20000 + lap);
    QCOMPARE(f.engine->data().validLapCount(8), counted ? 1 : 0);
    QCOMPARE(f.engine->state().IgnoredPassCount, counted ? 0 : 1);
    // An ignored pass still writes an output row, marked only by the " ignored" suffix.
    QCOMPARE(f.outputs.rows().last().endsWith(QStringLiteral(" ignored")), !counted);
}

// The 2 s pass at 42000 is ignored, yet the next lap is measured from it: 81000 − 42000 = 39000,
// not 41000 from the pass at 40000.
void PassProcessorTest::ignoredPassStartsTheNextLap()
{
    RaceFixture f;
    f.standardHardware();
    f.track.ch_kola_limit_ignore = true;
    f.track.ed_spodni_limit_kola = 30;
    f.engine->startButton();
    f.pass(1, 4, 40000);
    f.pass(1, 4, 42000);
    f.pass(1, 4, 81000);
    QCOMPARE(f.engine->data().lap(0, 4), Ms(40000));
    QCOMPARE(f.engine->data().lap(1, 4), Ms(39000));
    QCOMPARE(f.outputs.rows(), QStringList({ "4 00:40.000", "4 00:02.000 ignored", "4 00:39.000" }));
    // The ignored pass must also trigger a track panel call on the outputs.
    QVERIFY(f.outputs.calls.contains(QStringLiteral("trackPanel")));
}

// A repeated report, and one older than the kart's last pass, are both dropped whole: no sound, no
// count and no row, so only the first pass at 30000 leaves a trace.
void PassProcessorTest::duplicateDroppedWithoutSound()
{
    RaceFixture f;
    f.standardHardware();
    f.settings.cb_sound_file1 = true;
    f.engine->startButton();
    f.pass(1, 3, 30000);
    f.pass(1, 3, 30000); // the same report again
    f.pass(1, 3, 29000); // older than the last pass
    QCOMPARE(f.sounds.pending(), 1);
    QCOMPARE(f.engine->data().PassCount[3], 1);
    QCOMPARE(f.outputs.rows().size(), 1);
}

// With kola = 3, five passes 40 s apart make a zero pass and four laps. The fifth pass is beyond
// the limit, so it still sounds (5 pending) but is not stored: PassCount 4, lap slot 4 stays 0.
void PassProcessorTest::lapLimitDropsButSounds()
{
    RaceFixture f;
    f.standardHardware();
    f.settings.cb_sound_file1 = true;
    f.track.kola = 3;
    f.track.Ed_Prodleva = 30; // keeps the race open after the kart is complete
    f.engine->startButton();
    for (int i = 0; i < 5; ++i)
        f.pass(1, 6, 10000 + i * 40000);
    QCOMPARE(f.sounds.pending(), 5);
    QCOMPARE(f.engine->data().PassCount[6], 4);
    QCOMPARE(f.engine->data().validLapCount(6), 3);
    QCOMPARE(f.engine->data().lap(4, 6), Ms(0));
    QCOMPARE(f.engine->phase(), RacePhase::CoolDown); // complete by laps
}

// With Ch_autostart, the first pass starts the race at the PC clock (origin + 5000), not at the
// pass's own 4000, and the starting kart's zero lap is 0.
void PassProcessorTest::automaticStart()
{
    RaceFixture f;
    f.standardHardware();
    f.settings.Ch_autostart = true;
    f.track.ch_run_backup = true;
    f.clock.advance(5000);
    f.pass(1, 5, 4000); // the ramp clock need not match the PC clock for the starting pass
    const RaceState &r = f.engine->state();
    QVERIFY(r.RaceRunning);
    QCOMPARE(r.StartTime, f.origin + 5000);
    QCOMPARE(r.AutostartKart, 5);
    QCOMPARE(f.engine->data().lap(0, 5), Ms(0));
    QCOMPARE(f.engine->data().PassCount[5], 1);
    QCOMPARE(f.outputs.rows(), QStringList({ "5 00:00.000" }));
    // The automatic start must close the settings before it clears the pass lists.
    QVERIFY(f.outputs.calls.indexOf("closeSettings") < f.outputs.calls.indexOf("clearPassLists"));
    // Other karts measure their zero lap from the START (the PC clock at that moment).
    f.pass(1, 9, 12500);
    QCOMPARE(f.engine->data().lap(0, 9), Ms(7500));
    // The backup rows record the kart that started the race, with its starting pass stored as a 0
    // ms lap.
    QCOMPARE(f.services.backupRows.first().autostartKart, 5);
    QCOMPARE(f.services.backupRows.first().lapTime, Ms(0));

    // The protective pause blocks the next automatic start; a pass then changes nothing.
    f.engine->stopWithoutPrint();
    QVERIFY(!r.RaceRunning);
    QVERIFY(r.AutostartPause);
    f.pass(1, 5, 90000);
    QVERIFY(!r.RaceRunning);
}

// Ramp 2's three flags decide what its pass is. PIT out makes an exit even with the other flags
// set, PIT in with data makes an entry, data alone makes a lap, and no flag drops the pass.
void PassProcessorTest::roles_data()
{
    QTest::addColumn<bool>("data");
    QTest::addColumn<bool>("pitIn");
    QTest::addColumn<bool>("pitOut");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lap line") << true << false << false << "lap";
    QTest::newRow("data + PIT in = entry") << true << true << false << "pit entry";
    QTest::newRow("data + in + out = exit") << true << true << true << "pit exit";
    QTest::newRow("PIT out only") << false << false << true << "pit exit";
    QTest::newRow("no role: dropped") << false << false << false << "none";
}

void PassProcessorTest::roles()
{
    QFETCH(bool, data);
    QFETCH(bool, pitIn);
    QFETCH(bool, pitOut);
    QFETCH(QString, expected);
    RaceFixture f;
    // Rampa[1] holds the flags of ramp 2, the ramp the pass below reports.
    f.hardware.Rampa[1].ProData = data;
    f.hardware.Rampa[1].ProPITin = pitIn;
    f.hardware.Rampa[1].ProPITout = pitOut;
    // Keeps the last PIT pass as "ramp kart role"; stays "none" if the handler is never called.
    struct Pits : PassProcessor::PitHandler {
        void processPitPass(int ramp, int kart, DateTimeMs, PassProcessor::PitRole role) override
        {
            seen = QStringLiteral("%1 %2 ").arg(ramp).arg(kart)
                + (role == PassProcessor::PitRole::Entry ? QStringLiteral("pit entry") : QStringLiteral("pit exit"));
        }
        QString seen = QStringLiteral("none");
    } pits;
    f.passes->setPitHandler(&pits);
    f.engine->startButton();
    f.pass(2, 11, 15000);
    QString seen = pits.seen;
    // A pass counted as a lap overrides the handler's record, so the PIT rows only pass if a PIT
    // pass is not counted as a lap.
    if (f.engine->data().PassCount[11] == 1)
        seen = QStringLiteral("lap");
    QCOMPARE(seen, expected.startsWith(QStringLiteral("pit")) ? QStringLiteral("2 11 ") + expected : expected);
}

// Relay reports carry Start, Stop and "Stop bez tisku" flags in that order; each report is acted
// on only when it changes the race.
void PassProcessorTest::relayCommands()
{
    RaceFixture f;
    f.standardHardware();
    f.track.Ed_Prodleva = 30;
    f.relay(true, false, false);
    QVERIFY(f.engine->state().RaceRunning);
    const QString raceId = f.engine->state().RaceId;
    f.clock.advance(60000);
    f.relay(true, false, false); // a held Start does nothing while the race runs
    QCOMPARE(f.engine->state().RaceId, raceId);
    f.pass(1, 2, 10000);

    // A held Stop: the cool-down starts once.
    for (int i = 0; i < 10; ++i) {
        f.relay(false, true, false);
        // Ticks alternate between 0 and 1 s, so after ten rounds 5 s have passed and the 30 s
        // cool-down stands at 25. This shows the repeated Stop started it once and never restarted
        // it.
        f.tickCoolDown(i % 2);
    }
    QCOMPARE(f.engine->phase(), RacePhase::CoolDown);
    QCOMPARE(f.engine->state().CoolDownLeft, 25);
    QCOMPARE(f.services.calls.filter("startBeacon").size(), 1);

    // "Stop bez tisku" (ignoring the cool-down by default) ends it at the next tick.
    f.relay(false, false, true);
    QVERIFY(!f.engine->state().PrintAtEnd);
    f.tickCoolDown(1);
    QVERIFY(!f.engine->state().RaceRunning);

    // Without remote commands the relay board's reports are ignored.
    f.hardware.Rele.DalkovePokyny = false;
    f.clock.advance(60000);
    f.relay(true, false, false);
    QVERIFY(!f.engine->state().RaceRunning);
}

// Kart 3 has only its zero pass, yet the race completes once karts 1 and 2 both have two laps; a
// kart without laps does not hold completion back.
void PassProcessorTest::completionByLapsWithAKartWithoutLaps()
{
    RaceFixture f;
    f.standardHardware();
    f.track.kola = 2;
    f.track.Ed_Prodleva = 20;
    f.engine->startButton();
    f.pass(1, 1, 5000);
    f.pass(1, 2, 5500);
    f.pass(1, 3, 6000); // only the zero pass
    f.pass(1, 1, 45000);
    f.pass(1, 2, 45500);
    f.pass(1, 1, 85000);
    // Kart 1 has its two laps, kart 2 only one.
    QCOMPARE(f.engine->phase(), RacePhase::Running);
    f.pass(1, 2, 85500);
    QCOMPARE(f.engine->phase(), RacePhase::CoolDown);
    // The cool-down starts at the full Ed_Prodleva of 20.
    QCOMPARE(f.engine->state().CoolDownLeft, 20);
}

// Kart 0 and numbers above the table are rejected with one error each. With NahodneKaryPoCislo
// set, the kart is replaced by the random draw, which is stored only if it is in the table (3 is,
// 120 is not).
void PassProcessorTest::kartNumbersOutsideTheTable_data()
{
    QTest::addColumn<int>("kart");
    QTest::addColumn<int>("substitution");
    QTest::addColumn<int>("random");
    QTest::addColumn<int>("storedKart");
    QTest::newRow("kart 0") << 0 << 0 << 0 << 0;
    QTest::newRow("kart 150") << 150 << 0 << 0 << 0;
    QTest::newRow("kart 255") << 255 << 0 << 0 << 0;
    QTest::newRow("substituted to 3") << 200 << 5 << 3 << 3;
    QTest::newRow("substitution above 99") << 7 << 150 << 120 << 0;
}

void PassProcessorTest::kartNumbersOutsideTheTable()
{
    QFETCH(int, kart);
    QFETCH(int, substitution);
    QFETCH(int, random);
    QFETCH(int, storedKart);
    RaceFixture f;
    f.standardHardware();
    f.settings.Ch_autostart = true;
    f.settings.NahodneKaryPoCislo = substitution;
    // Fixes the random draw; the assertion checks that its bound is the substitution setting.
    f.passes->setRandom([&](int max) {
        Q_ASSERT(max == substitution);
        return random;
    });
    f.engine->startButton();
    f.pass(1, kart, 10000);
    int passes = 0;
    // Summing every table slot catches a pass stored under any kart number, not only the expected
    // one.
    for (int k = 1; k <= RaceData::kMaxKart; ++k)
        passes += f.engine->data().PassCount[k];
    QCOMPARE(passes, storedKart ? 1 : 0);
    if (storedKart)
        QCOMPARE(f.engine->data().PassCount[storedKart], 1);
    QCOMPARE(f.errors.size(), storedKart ? 0 : 1);

    // An out-of-range kart never starts a race by itself.
    if (!substitution) {
        RaceFixture g;
        g.standardHardware();
        g.settings.Ch_autostart = true;
        g.pass(1, kart, 1000);
        QVERIFY(!g.engine->state().RaceRunning);
    }
}

// START comes at +10000. A pass at 9000 is one second early; its zero lap is clamped to 1 ms
// without an error.
void PassProcessorTest::passBeforeTheStart()
{
    RaceFixture f;
    f.standardHardware();
    f.clock.advance(10000);
    f.engine->startButton();
    f.pass(1, 12, 9000); // crossed one second before START was registered
    QCOMPARE(f.engine->data().lap(0, 12), Ms(1));
    QVERIFY(f.errors.isEmpty());
    f.pass(1, 12, 50000);
    // The next lap is measured from the real pass time: 50000 − 9000 = 41000.
    QCOMPARE(f.engine->data().lap(1, 12), Ms(41000));
    // Far before the start: the ramp clock is off, and the service panel says so.
    f.pass(1, 13, 5000);
    // Still clamped to 1 ms, but 5 s early now, so one error reaches the service panel.
    QCOMPARE(f.engine->data().lap(0, 13), Ms(1));
    QCOMPARE(f.errors.size(), 1);
}

// Three passes queue three sounds on a timer running at spin_sound_delay. Each tick plays one
// sound, and the tick after the queue empties stops the timer without playing.
void PassProcessorTest::soundsPlayOneByOne()
{
    RaceFixture f;
    f.standardHardware();
    f.settings.cb_sound_file1 = true;
    f.settings.spin_sound_delay = 700;
    f.engine->startButton();
    for (int k = 1; k <= 3; ++k)
        f.pass(1, k, 10000);
    QVERIFY(f.sounds.running());
    QCOMPARE(f.sounds.intervalMs(), 700);
    for (int i = 0; i < 3; ++i)
        f.sounds.onSoundTimer();
    QCOMPARE(f.soundsPlayed, 3);
    QVERIFY(f.sounds.running());
    f.sounds.onSoundTimer();
    QVERIFY(!f.sounds.running());
    QCOMPARE(f.soundsPlayed, 3);
}

// With ch_run_backup, every pass gets a backup row holding its accu text, ignored ones too. The
// ignored 5 s pass keeps lapIndex 0, and the next lap, 60000 − 20000 = 40000, gets lapIndex 1.
void PassProcessorTest::backupRows()
{
    RaceFixture f;
    f.standardHardware();
    f.track.ch_run_backup = true;
    f.track.ch_kola_limit_ignore = true;
    f.track.ed_spodni_limit_kola = 20;
    f.engine->startButton();
    // The fourth argument is the accu text that the backup row stores.
    f.pass(1, 7, 15000, "90");
    f.pass(1, 7, 20000, "80");
    f.pass(1, 7, 60000, "70");
    const QList<PassBackupRow> &rows = f.services.backupRows;
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].lapIndex, 0);
    QCOMPARE(rows[0].lapTime, Ms(15000));
    QCOMPARE(rows[0].accu, QStringLiteral("90"));
    QVERIFY(rows[1].ignored);
    QCOMPARE(rows[1].lapTime, Ms(5000));
    QCOMPARE(rows[1].lapIndex, 0);
    QVERIFY(!rows[2].ignored);
    QCOMPARE(rows[2].lapTime, Ms(40000));
    QCOMPARE(rows[2].lapIndex, 1);
    QCOMPARE(rows[2].passTime, f.origin + 60000);
    QCOMPARE(rows[2].raceId, f.engine->state().RaceId);
}

// Without START and without autostart, a pass is not stored and writes no row.
void PassProcessorTest::noRaceNoPass()
{
    RaceFixture f;
    f.standardHardware();
    f.pass(1, 7, 15000);
    QCOMPARE(f.engine->data().PassCount[7], 0);
    QVERIFY(f.outputs.rows().isEmpty());
}

// Runs the tests under a core application with no GUI.
QTEST_GUILESS_MAIN(PassProcessorTest)
#include "tst_passprocessor.moc"
