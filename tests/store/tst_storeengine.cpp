#include "storefixture.h"

#include "race/raceengine.h"
#include "ramp/linkstate.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"
#include "store/ensuretables.h"
#include "store/racerecovery.h"
#include "store/storeservices.h"
#include "support/racefixture.h"
#include "support/scriptedprompt.h"

#include <QTest>

using namespace lapora;

// The race engine with the real store behind it: what a race leaves in the databases.
class StoreEngineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void raceIsBackedUpStoredAndClosed();
    void interruptedRaceIsRestored();
};

namespace {

struct Engine {
    explicit Engine(StoreFixture &f)
        : services(*f.archive, *f.backup, track)
    {
        settings.ch_tisk_vysl = false;
        settings.ch_top10_auto = false;
        track.nazev = QStringLiteral("Hala");
        track.ch_run_backup = true;
        track.ED_cena = 200;
        services.setVersion(QStringLiteral("3.59.0"));
        engine = std::make_unique<RaceEngine>(settings, track, link, services, outputs);
        engine->initialise();
    }

    // A counted pass as pass processing records it, written to the backup.
    void lap(StoreFixture &f, int kart, int lap, Ms time)
    {
        RaceState &r = engine->state();
        RaceData &d = engine->data();
        d.setLap(lap, kart, time);
        d.PassCount[kart] += 1;
        d.LastPassTime[kart] = f.clock.now();
        PassBackupRow row;
        row.raceId = r.RaceId;
        row.kart = kart;
        row.lapIndex = d.validLapCount(kart);
        row.lapTime = time;
        row.passTime = d.LastPassTime[kart];
        row.accu = QStringLiteral("77");
        row.autostartKart = r.AutostartKart;
        QVERIFY(services.backupPass(row));
    }

    ProgramSettings settings;
    TrackSettings track;
    LinkState link;
    RecordingOutputs outputs;
    StoreServices services;
    std::unique_ptr<RaceEngine> engine;
};

} // namespace

void StoreEngineTest::raceIsBackedUpStoredAndClosed()
{
    StoreFixture f(StoreFixture::at(2007, 3, 15, 12, 30));
    ScriptedPrompt prompt;
    QVERIFY(EnsureTables(*f.archive, *f.backup, f.clock.now(), 90));
    Engine e(f);
    for (int race = 1; race <= 2; ++race) {
        e.engine->StartRace();
        const RaceState &r = e.engine->state();
        QVERIFY(r.BackupActive);
        QCOMPARE(r.RaceNumber, race);
        QVERIFY(f.backup->FindRunningRace(r.RaceId, f.clock.now()));
        f.clock.advance(5000);
        e.lap(f, 4, 0, 5000);
        for (int l = 1; l <= 3; ++l) {
            f.clock.advance(30000);
            e.lap(f, 4, l, 30000);
        }
        e.engine->StopRace(0);
        QVERIFY(!e.engine->state().RaceRunning);
        QCOMPARE(f.archive->CountRaces(QStringLiteral("data0703")), race);
        QCOMPARE(f.count(f.archive->database(), QStringLiteral("SELECT COUNT(*) FROM data0703 WHERE Cislo = ?"),
                     { r.RaceId }),
            4);
        BackupIndexRow row;
        QVERIFY(f.backup->indexRow(r.RaceId, &row));
        QVERIFY(row.closed);
        f.clock.advance(hms(0, 2, 0));
    }
    QVERIFY(prompt.asked.isEmpty());
}

void StoreEngineTest::interruptedRaceIsRestored()
{
    StoreFixture f(StoreFixture::at(2007, 3, 15, 12, 30));
    ScriptedPrompt prompt;
    QVERIFY(EnsureTables(*f.archive, *f.backup, f.clock.now(), 90));
    RaceData before;
    QString raceId;
    DateTimeMs start = 0;
    {
        Engine e(f);
        e.track.names[6] = QStringLiteral("D'Artagnan");
        e.track.ch_defince_priorita = true;
        e.engine->StartRace();
        raceId = e.engine->state().RaceId;
        start = e.engine->state().StartTime;
        for (int kart : { 7, 8 }) {
            f.clock.advance(1000);
            e.lap(f, kart, 0, f.clock.now() - start);
        }
        for (int l = 1; l <= 5; ++l)
            for (int kart : { 7, 8 }) {
                f.clock.advance(15000);
                e.lap(f, kart, l, 30000 + kart);
            }
        before = e.engine->data();
        // The program dies here: no end processing.
    }
    f.clock.advance(hms(0, 1, 0));
    const auto restored = RaceRecovery::FindAndRestore(*f.backup, raceId, f.clock.now());
    QVERIFY(restored.has_value());
    QCOMPARE(restored->header.startTime, start);
    QCOMPARE(restored->header.plannedEnd, start + hms(0, 10, 0));
    RaceData after;
    const RaceRecovery::Rebuilt rebuilt = RaceRecovery::RebuildRaceTables(*restored, after);
    QCOMPARE(rebuilt.countedPasses, 12);
    for (int kart = 1; kart <= RaceData::kMaxKart; ++kart) {
        QCOMPARE(after.PassCount[kart], before.PassCount[kart]);
        QCOMPARE(after.LastPassTime[kart], before.LastPassTime[kart]);
        QCOMPARE(after.DriverName[kart], before.DriverName[kart]);
        for (int lap = 0; lap <= 6; ++lap)
            QCOMPARE(after.lap(lap, kart), before.lap(lap, kart));
    }
    QCOMPARE(after.DriverName[7], QStringLiteral("D'Artagnan"));

    // After the planned end nothing is restored and the backup stays open.
    QVERIFY(!RaceRecovery::FindAndRestore(*f.backup, raceId, start + hms(0, 10, 0)).has_value());
    BackupIndexRow row;
    QVERIFY(f.backup->indexRow(raceId, &row));
    QVERIFY(!row.closed);
}

QTEST_GUILESS_MAIN(StoreEngineTest)
#include "tst_storeengine.moc"
