#include "storefixture.h"

#include "race/passprocessor.h"
#include "race/passsoundqueue.h"
#include "race/raceengine.h"
#include "ramp/hardwareconfig.h"
#include "ramp/linkstate.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"
#include "store/backupservices.h"
#include "store/ensuretables.h"
#include "store/racerecovery.h"
#include "store/saveraceobserver.h"
#include "store/storeservices.h"
#include "store/unsavedrace.h"
#include "support/smallfilesystem.h"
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
    void eventsWhileStoringWait_data();
    void eventsWhileStoringWait();
    void failedStoreIsKeptAndOffered_data();
    void failedStoreIsKeptAndOffered();
};

namespace {

struct Engine {
    explicit Engine(StoreFixture &f)
        : services(*f.archive, track)
        , backup(*f.backup)
    {
        settings.ch_tisk_vysl = false;
        settings.ch_top10_auto = false;
        track.nazev = QStringLiteral("Hala");
        track.ch_run_backup = true;
        track.ED_cena = 200;
        services.setVersion(QStringLiteral("3.59.0"));
        trackSignals.link = &link;
        trackSignals.settings = &settings;
        engine = std::make_unique<RaceEngine>(settings, track, trackSignals, services, backup, outputs);
        engine->initialise();
    }

    // A pass of the kart as pass processing records it (lap 0 is its zero pass), written to the
    // backup by the engine.
    void lap(StoreFixture &f, int kart, int lap, Ms time)
    {
        QCOMPARE(engine->data().PassCount[kart], lap);
        const bool written = lap == 0 ? engine->recordZeroPass(kart, f.clock.now(), time, QStringLiteral("77"), false)
                                      : engine->recordLap(kart, f.clock.now(), time, QStringLiteral("77"));
        QVERIFY(written);
    }

    ProgramSettings settings;
    TrackSettings track;
    LinkState link;
    RecordingServices trackSignals; // the track signals only
    RecordingOutputs outputs;
    StoreServices services;
    BackupServices backup;
    std::unique_ptr<RaceEngine> engine;
};

// Stands for a turn of the event loop in the middle of storing a race: at the first progress text
// the link hands an event to the pass processing (as its receive timer would).
class EventDuringStore : public SaveRaceObserver
{
public:
    void progressText(const QString &) override
    {
        if (delivered || !passes)
            return;
        delivered = true;
        passes->ProcessPass(event);
        queuedMeanwhile = passes->queuedCount();
    }

    PassProcessor *passes = nullptr;
    TPrujezd event;
    bool delivered = false;
    int queuedMeanwhile = -1;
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

void StoreEngineTest::eventsWhileStoringWait_data()
{
    QTest::addColumn<bool>("relayStart"); // the event: a relay START, else kart 9 on the start ramp
    QTest::addColumn<int>("pauseSeconds"); // the protective pause before an automatic start
    QTest::addColumn<bool>("nextRaceRuns");

    QTest::newRow("pass, no pause: the next race starts") << false << 0 << true;
    QTest::newRow("pass during the pause: no race") << false << 10 << false;
    QTest::newRow("relay START: the next race starts") << true << 10 << true;
}

// A race is being stored when a pass on the start ramp (or a relay START) arrives: the finished
// race is stored whole, and the event is handled after the store, as the autostart rules say.
void StoreEngineTest::eventsWhileStoringWait()
{
    QFETCH(bool, relayStart);
    QFETCH(int, pauseSeconds);
    QFETCH(bool, nextRaceRuns);

    StoreFixture f(StoreFixture::at(2007, 3, 15, 12, 30));
    ScriptedPrompt prompt;
    QVERIFY(EnsureTables(*f.archive, *f.backup, f.clock.now(), 90));
    Engine e(f);
    e.track.ch_run_backup = false;
    e.settings.Ch_autostart = true;
    e.settings.ed_autostart_minuty = 0;
    e.settings.ed_autostart_sekundy = pauseSeconds;
    HardwareConfig hardware;
    hardware.Rampa[0].Aktivni = true;
    hardware.Rampa[0].ProData = true;
    hardware.Rampa[0].ProStart = true;
    hardware.Rele.Aktivni = true;
    hardware.Rele.DalkovePokyny = true;
    PassSoundQueue sounds;
    PassProcessor passes(*e.engine, hardware, e.settings, e.track, e.outputs, sounds);
    EventDuringStore observer;
    observer.passes = &passes;
    e.services.setSaveObserver(&observer);

    auto pass = [&](int kart) {
        TPrujezd p;
        p.Rampa = 1;
        p.Kara = quint8(kart);
        p.Accu = QStringLiteral("70");
        p.Cas = f.clock.now();
        return p;
    };
    passes.ProcessPass(pass(4)); // starts the race
    const QString raceId = e.engine->state().RaceId;
    for (int lap = 0; lap <= 3; ++lap) {
        f.clock.advance(30000 + lap);
        passes.ProcessPass(pass(5));
        f.clock.advance(500);
        passes.ProcessPass(pass(4));
    }
    const RaceData finished = e.engine->data();
    QCOMPARE(finished.leaderLapCount(), 4);

    if (relayStart) {
        observer.event.Rampa = 5;
        observer.event.Start = true;
    } else {
        f.clock.advance(1000);
        observer.event = pass(9);
    }
    e.engine->stopWithoutPrint(); // "STOP bez tisku": stored at once, karts still on the track

    // The event came while the race was being stored: it waited.
    QVERIFY(observer.delivered);
    QCOMPARE(observer.queuedMeanwhile, 1);
    QCOMPARE(passes.queuedCount(), 0);

    // The finished race is stored whole.
    QCOMPARE(f.archive->CountRaces(QStringLiteral("data0703")), 1);
    RaceArchive::StoredRace stored;
    QVERIFY(f.archive->LoadRace(raceId, QStringLiteral("data0703"), &stored));
    QCOMPARE(stored.laps.size(), 5);
    for (int lap = 0; lap <= 4; ++lap)
        for (int kart : { 4, 5 })
            QCOMPARE(stored.laps[lap][kart - 1], finished.lap(lap, kart));

    // Then the event was handled as the autostart rules allow.
    QCOMPARE(e.engine->state().RaceRunning, nextRaceRuns);
    if (nextRaceRuns) {
        QVERIFY(e.engine->state().RaceId != raceId);
        QCOMPARE(e.engine->data().PassCount[9], relayStart ? 0 : 1);
        QCOMPARE(e.engine->data().PassCount[4], 0);
    } else {
        QCOMPARE(e.engine->phase(), RacePhase::AutostartPause);
        QCOMPARE(e.engine->state().RaceId, raceId);
        QCOMPARE(e.engine->data().lap(4, 4), finished.lap(4, 4));
    }
    QVERIFY(prompt.asked.isEmpty());
}

void StoreEngineTest::failedStoreIsKeptAndOffered_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("write error") << "write error";
    QTest::newRow("corrupt archive") << "corrupt";
    QTest::newRow("full disk") << "full disk";
    QTest::newRow("read-only archive") << "read-only";
}

// The archive cannot take the finished race (the backup is off, as by default): the operator is
// told why, the status line turns red, the race goes to a recovery file, and the next start
// stores it from there, whole.
void StoreEngineTest::failedStoreIsKeptAndOffered()
{
    QFETCH(QString, fault);
    const bool onSmallDisk = fault == QLatin1String("full disk");
    SmallFileSystem disk(1024);
    if (onSmallDisk && !disk.available())
        QSKIP(qPrintable(disk.why()));

    StoreFixture f(StoreFixture::at(2007, 3, 15, 12, 30));
    ScriptedPrompt prompt;
    QVERIFY(EnsureTables(*f.archive, *f.backup, f.clock.now(), 90));
    // The archive of the race: the fixture's, or one on the small disk.
    std::unique_ptr<RaceArchive> own;
    RaceArchive *archive = f.archive.get();
    if (onSmallDisk) {
        own = std::make_unique<RaceArchive>(disk.filePath(QStringLiteral("data2")));
        QVERIFY(own->open());
        QVERIFY(EnsureTables(*own, *f.backup, f.clock.now(), 90));
        archive = own.get();
    }
    QTemporaryDir recovery;
    Engine e(f);
    e.track.ch_run_backup = false;
    StoreServices services(*archive, e.track);
    services.setRecoveryFolder(recovery.path());
    RaceEngine engine(e.settings, e.track, e.trackSignals, services, e.backup, e.outputs);
    engine.initialise();

    engine.StartRace();
    const QString raceId = engine.state().RaceId;
    for (int kart : { 3, 4 }) {
        f.clock.advance(2000);
        QVERIFY(engine.recordZeroPass(kart, f.clock.now(), 2000 * kart, QStringLiteral("80"), false));
    }
    for (int lap = 1; lap <= 30; ++lap)
        for (int kart : { 3, 4 }) {
            f.clock.advance(15000);
            QVERIFY(engine.recordLap(kart, f.clock.now(), 30000 + lap * 10 + kart, QStringLiteral("80")));
        }
    const RaceData finished = engine.data();

    if (fault == QLatin1String("write error")) {
        QVERIFY(archive->database().exec(QStringLiteral(
            "CREATE TRIGGER broken BEFORE INSERT ON data0703 BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END")));
    } else if (fault == QLatin1String("corrupt")) {
        QFile file(archive->filePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.write(QByteArray(8192, '\x5a')) == 8192);
        file.close();
    } else if (fault == QLatin1String("full disk")) {
        QVERIFY(disk.fill(0));
    } else {
        // The database refuses every write, as a read-only file does.
        QVERIFY(archive->database().exec(QStringLiteral("PRAGMA query_only = ON")));
    }

    engine.StopRace(0);
    QVERIFY(!engine.state().RaceRunning);
    QCOMPARE(prompt.captions(), QStringList({ "Chyba" }));
    const QString text = prompt.texts().first();
    QVERIFY2(text.startsWith(QStringLiteral("Závod číslo 1 (") + raceId + QStringLiteral(") se nepodařilo uložit")),
        qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(archive->filePath())), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("záchranném souboru")), qPrintable(text));
    QCOMPARE(engine.unsavedRaces(), QStringList({ "1" }));
    QCOMPARE(engine.display().statusColor, RaceDisplay::Color::Red);
    engine.onPrintTimer(); // the idle texts that follow stay red
    QCOMPARE(engine.display().statusColor, RaceDisplay::Color::Red);
    QVERIFY(engine.display().statusText.contains(QStringLiteral("neuložený závod číslo 1")));
    const QStringList files = UnsavedRace::filesIn(recovery.path());
    QCOMPARE(files.size(), 1);

    // The next start, with a working archive: the race is offered and stored from the file.
    RaceArchive healthy(f.dir.path() + QStringLiteral("/next"));
    QVERIFY(healthy.open());
    QVERIFY(EnsureTables(healthy, *f.backup, f.clock.now(), 90));
    prompt.clear();
    QCOMPARE(UnsavedRace::offerStoring(healthy, recovery.path()), QStringList());
    QCOMPARE(prompt.captions(), QStringList({ "Neuložený závod" }));
    QVERIFY(UnsavedRace::filesIn(recovery.path()).isEmpty());
    RaceArchive::StoredRace stored;
    QVERIFY(healthy.LoadRace(raceId, QStringLiteral("data0703"), &stored));
    QCOMPARE(stored.laps.size(), 31);
    for (int lap = 0; lap <= 30; ++lap)
        for (int kart : { 3, 4 })
            QCOMPARE(stored.laps[lap][kart - 1], finished.lap(lap, kart));
}

QTEST_GUILESS_MAIN(StoreEngineTest)
#include "tst_storeengine.moc"
