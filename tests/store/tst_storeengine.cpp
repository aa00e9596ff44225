#include "storefixture.h"

#include "common/notices.h"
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
#include "storeonlyservices.h"
#include "support/racefixture.h"
#include "support/scriptedprompt.h"
#include "support/smallfilesystem.h"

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
    void backupFailureIsLoudAndCatchesUp_data();
    void backupFailureIsLoudAndCatchesUp();
    void unstoredRacesWaitAndAreStoredExactly_data();
    void unstoredRacesWaitAndAreStoredExactly();
    void interruptedRaceIsFinishedAtNextStart_data();
    void interruptedRaceIsFinishedAtNextStart();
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
        engine = std::make_unique<RaceEngine>(settings, track, trackSignals, services, backup, outputs, notices);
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
    Notices notices;
    StoreOnlyServices services;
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
        passes->processPass(event);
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
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    Engine e(f);
    for (int race = 1; race <= 2; ++race) {
        e.engine->startRace();
        const RaceState &r = e.engine->state();
        QVERIFY(r.BackupActive);
        QCOMPARE(r.RaceNumber, race);
        QVERIFY(f.backup->findRunningRace(r.RaceId, f.clock.now()));
        f.clock.advance(5000);
        e.lap(f, 4, 0, 5000);
        for (int l = 1; l <= 3; ++l) {
            f.clock.advance(30000);
            e.lap(f, 4, l, 30000);
        }
        e.engine->stopRace(0);
        QVERIFY(!e.engine->state().RaceRunning);
        QCOMPARE(f.archive->countRaces(QStringLiteral("data0703")), race);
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
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    RaceData before;
    QString raceId;
    DateTimeMs start = 0;
    {
        Engine e(f);
        e.track.names[6] = QStringLiteral("D'Artagnan");
        e.track.ch_defince_priorita = true;
        e.engine->startRace();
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
    const auto restored = RaceRecovery::findAndRestore(*f.backup, raceId, f.clock.now());
    QVERIFY(restored.has_value());
    QCOMPARE(restored->header.startTime, start);
    QCOMPARE(restored->header.plannedEnd, start + hms(0, 10, 0));
    RaceData after;
    const RaceRecovery::Rebuilt rebuilt = RaceRecovery::rebuildRaceTables(*restored, after);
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
    QVERIFY(!RaceRecovery::findAndRestore(*f.backup, raceId, start + hms(0, 10, 0)).has_value());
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
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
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
    passes.processPass(pass(4)); // starts the race
    const QString raceId = e.engine->state().RaceId;
    for (int lap = 0; lap <= 3; ++lap) {
        f.clock.advance(30000 + lap);
        passes.processPass(pass(5));
        f.clock.advance(500);
        passes.processPass(pass(4));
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
    QCOMPARE(f.archive->countRaces(QStringLiteral("data0703")), 1);
    RaceArchive::StoredRace stored;
    QVERIFY(f.archive->loadRace(raceId, QStringLiteral("data0703"), &stored));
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
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    // The archive of the race: the fixture's, or one on the small disk.
    std::unique_ptr<RaceArchive> own;
    RaceArchive *archive = f.archive.get();
    if (onSmallDisk) {
        own = std::make_unique<RaceArchive>(disk.filePath(QStringLiteral("data2")));
        QVERIFY(own->open());
        QVERIFY(ensureTables(*own, *f.backup, f.clock.now(), 90));
        archive = own.get();
    }
    QTemporaryDir recovery;
    Engine e(f);
    e.track.ch_run_backup = false;
    StoreOnlyServices services(*archive, e.track);
    services.setRecoveryFolder(recovery.path());
    RaceEngine engine(e.settings, e.track, e.trackSignals, services, e.backup, e.outputs, e.notices);
    engine.initialise();

    engine.startRace();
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

    engine.stopRace(0);
    QVERIFY(!engine.state().RaceRunning);
    // Told as a notice: storing never waits for the operator.
    QVERIFY(prompt.asked.isEmpty());
    QCOMPARE(e.notices.count(), 1);
    QCOMPARE(e.notices.entries().first().caption, QStringLiteral("Chyba"));
    const QString text = e.notices.entries().first().text;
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
    QVERIFY(ensureTables(healthy, *f.backup, f.clock.now(), 90));
    prompt.clear();
    const QList<UnsavedRaceFile> found = UnsavedRace::findRecoveryFiles(recovery.path());
    QCOMPARE(found.size(), 1);
    QVERIFY(found.first().readable);
    QCOMPARE(found.first().number(), QStringLiteral("1"));
    QCOMPARE(found.first().message.caption, QStringLiteral("Neuložený závod"));
    QVERIFY(found.first().message.text.endsWith(QStringLiteral(".\rUložit nyní?")));
    QVERIFY(UnsavedRace::storeFound(healthy, found.first()));
    QVERIFY(prompt.asked.isEmpty());
    QVERIFY(UnsavedRace::filesIn(recovery.path()).isEmpty());
    RaceArchive::StoredRace stored;
    QVERIFY(healthy.loadRace(raceId, QStringLiteral("data0703"), &stored));
    QCOMPARE(stored.laps.size(), 31);
    for (int lap = 0; lap <= 30; ++lap)
        for (int kart : { 3, 4 })
            QCOMPARE(stored.laps[lap][kart - 1], finished.lap(lap, kart));

    // A file that cannot be read, and a race the archive refuses again: both files stay, each
    // with what the window tells the operator.
    QTemporaryDir later;
    QVERIFY(found.first().race.write(later.filePath(UnsavedRace::fileName(raceId))));
    QFile broken(later.filePath(UnsavedRace::fileName(QStringLiteral("0703010101"))));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("{ nic");
    broken.close();
    RaceArchive refusing(f.dir.path() + QStringLiteral("/refusing"));
    QVERIFY(refusing.open());
    QVERIFY(ensureTables(refusing, *f.backup, f.clock.now(), 90));
    QVERIFY(refusing.database().exec(QStringLiteral("PRAGMA query_only = ON")));
    const QList<UnsavedRaceFile> again = UnsavedRace::findRecoveryFiles(later.path());
    QCOMPARE(again.size(), 2);
    for (const UnsavedRaceFile &g : again) {
        UserMessage failure;
        QVERIFY(!UnsavedRace::storeFound(refusing, g, &failure));
        if (g.readable) {
            QVERIFY2(failure.text.startsWith(QStringLiteral("Závod 1 se ani nyní nepodařilo uložit")),
                qPrintable(failure.text));
            QCOMPARE(failure.caption, QStringLiteral("Chyba"));
        } else {
            QCOMPARE(g.message.caption, QStringLiteral("Chyba"));
            QVERIFY2(g.message.text.contains(QStringLiteral(" nelze přečíst: ")), qPrintable(g.message.text));
            QCOMPARE(g.number(), QStringLiteral("neulozeny_zavod_0703010101"));
        }
    }
    QCOMPARE(UnsavedRace::filesIn(later.path()).size(), 2);
    QVERIFY(prompt.asked.isEmpty());
}

namespace {

// The laps of the race as the archive holds them, kart by kart (laps 0..n).
QList<QList<Ms>> storedLaps(RaceArchive &archive, const QString &raceId, QList<int> karts)
{
    RaceArchive::StoredRace stored;
    if (!archive.loadRace(raceId, archive.monthTableHolding(raceId), &stored))
        return {};
    QList<QList<Ms>> laps;
    for (int kart : karts) {
        QList<Ms> row;
        // Lap 0 always (0 for the pass that started the race), then every lap driven.
        for (qsizetype lap = 0; lap < stored.laps.size(); ++lap)
            if (lap == 0 || stored.laps[lap][kart - 1] != 0)
                row.append(stored.laps[lap][kart - 1]);
        laps.append(row);
    }
    return laps;
}

QList<QList<Ms>> memoryLaps(const RaceData &data, QList<int> karts)
{
    QList<QList<Ms>> laps;
    for (int kart : karts) {
        QList<Ms> row;
        for (int lap = 0; lap < data.PassCount[kart]; ++lap)
            row.append(data.lap(lap, kart));
        laps.append(row);
    }
    return laps;
}

} // namespace

void StoreEngineTest::backupFailureIsLoudAndCatchesUp_data()
{
    QTest::addColumn<bool>("fullAtStart");
    QTest::newRow("full in the middle of the race") << false;
    QTest::newRow("full when the race starts") << true;
}

// The disk of the backup fills up in the middle of a race (or is full when it starts): the status
// line turns red with the reason at the first failed write, and once space returns every pass the
// race recorded meanwhile is in the backup, in order, and the line is clear again.
void StoreEngineTest::backupFailureIsLoudAndCatchesUp()
{
    QFETCH(bool, fullAtStart);
    SmallFileSystem disk(2048);
    if (!disk.available())
        QSKIP(qPrintable(disk.why()));
    StoreFixture f(StoreFixture::at(2007, 3, 15, 12, 30));
    ScriptedPrompt prompt;
    RunBackup backup(disk.filePath(QStringLiteral("RunBackup")));
    QVERIFY(backup.open());
    QVERIFY(ensureTables(*f.archive, backup, f.clock.now(), 90));
    Engine e(f);
    BackupServices services(backup);
    QStringList reasons;
    RaceEngine engine(e.settings, e.track, e.trackSignals, e.services, services, e.outputs, e.notices);
    services.setFailureHandler([&](const QString &reason) {
        reasons.append(reason);
        engine.setBackupFailure(reason);
    });
    engine.initialise();
    if (fullAtStart)
        QVERIFY(disk.fill(0));
    engine.startRace();
    QVERIFY(engine.state().BackupActive);
    const QString raceId = engine.state().RaceId;

    // One reply per lap of both karts, as the link delivers them.
    int lap = 0;
    auto reply = [&] {
        services.beginBatch();
        for (int kart : { 3, 4 }) {
            f.clock.advance(15000);
            if (lap == 0)
                engine.recordZeroPass(kart, f.clock.now(), 2000 * kart, QStringLiteral("80"), false);
            else
                engine.recordLap(kart, f.clock.now(), 30000 + lap * 10 + kart, QStringLiteral("80"));
        }
        services.commitBatch(1, lap + 1);
        ++lap;
    };
    for (int i = 0; i < 5; ++i)
        reply();
    QCOMPARE(reasons.isEmpty(), !fullAtStart);
    QCOMPARE(engine.display().alarmText.isEmpty(), !fullAtStart);

    if (!fullAtStart)
        QVERIFY(disk.fill(0));
    // Replies go on until the database notices (its cache takes a few pages first).
    for (int i = 0; i < 400 && services.failure().isEmpty(); ++i)
        reply();
    QCOMPARE(reasons, QStringList({ "Záloha závodu selhala: disk je plný" }));
    QCOMPARE(engine.display().alarmText, QStringLiteral("Záloha závodu selhala: disk je plný"));
    QVERIFY(services.unwrittenCount() > 0);
    for (int i = 0; i < 5; ++i)
        reply();
    QCOMPARE(reasons.size(), 1); // once per episode, not once per reply
    // The operator finds it among the notices, once, with nothing waiting for an answer.
    QCOMPARE(e.notices.count(), 1);
    QCOMPARE(e.notices.entries().first().text, QStringLiteral("Záloha závodu selhala: disk je plný"));
    QCOMPARE(e.notices.entries().first().severity, Notices::Severity::Error);

    disk.unfill();
    reply();
    QCOMPARE(services.unwrittenCount(), 0);
    QCOMPARE(reasons.last(), QString());
    QVERIFY(engine.display().alarmText.isEmpty());

    // The race's index row and every pass of the race are in the backup, in the order recorded.
    BackupIndexRow index;
    QVERIFY(backup.indexRow(raceId, &index));
    QVERIFY(!index.closed);
    QList<PassBackupRow> rows;
    QVERIFY(backup.passes(raceId, &rows));
    QCOMPARE(rows.size(), 2 * lap);
    for (int i = 0; i < rows.size(); ++i) {
        const int kart = i % 2 == 0 ? 3 : 4;
        QCOMPARE(rows[i].kart, kart);
        QCOMPARE(rows[i].lapIndex, i / 2);
        QCOMPARE(rows[i].lapTime, engine.data().lap(i / 2, kart));
    }
    QVERIFY(prompt.asked.isEmpty());
}

void StoreEngineTest::unstoredRacesWaitAndAreStoredExactly_data()
{
    QTest::addColumn<bool>("backupOnSmallDisk");
    QTest::newRow("archive on the full disk") << false;
    QTest::newRow("archive and backup on the full disk") << true;
}

// The disk of the data root is full when races end: each finished race waits in memory (its
// recovery file goes to the fallback folder), the next race starts with a number of its own and
// never touches the waiting race's data, and once space returns every waiting race is stored
// exactly, and its recovery file goes.
void StoreEngineTest::unstoredRacesWaitAndAreStoredExactly()
{
    QFETCH(bool, backupOnSmallDisk);
    SmallFileSystem disk(2048);
    if (!disk.available())
        QSKIP(qPrintable(disk.why()));
    StoreFixture f(StoreFixture::at(2007, 3, 15, 12, 30));
    ScriptedPrompt prompt;
    RaceArchive archive(disk.filePath(QStringLiteral("data2")));
    QVERIFY(archive.open());
    std::unique_ptr<RunBackup> ownBackup;
    RunBackup *backup = f.backup.get();
    if (backupOnSmallDisk) {
        ownBackup = std::make_unique<RunBackup>(disk.filePath(QStringLiteral("RunBackup")));
        QVERIFY(ownBackup->open());
        backup = ownBackup.get();
    }
    QVERIFY(ensureTables(archive, *backup, f.clock.now(), 90));
    QTemporaryDir fallback;
    Engine e(f);
    StoreOnlyServices services(archive, e.track);
    services.setRecoveryFolder(disk.path());
    services.setFallbackRecoveryFolder(fallback.path());
    services.setBackup(backup);
    BackupServices backupWrites(*backup);
    RaceEngine engine(e.settings, e.track, e.trackSignals, services, backupWrites, e.outputs, e.notices);
    engine.initialise();

    QVERIFY(disk.fill(0));
    struct Finished {
        QString raceId;
        int number;
        QList<QList<Ms>> laps;
    };
    QList<Finished> finished;
    for (int race = 0; race < 3; ++race) {
        engine.startRace();
        QVERIFY(engine.state().RaceRunning);
        for (int lap = 0; lap <= 6; ++lap)
            for (int kart : { 5, 6 }) {
                f.clock.advance(10000);
                if (lap == 0)
                    engine.recordZeroPass(kart, f.clock.now(), 1000 * kart + race, QStringLiteral("80"), false);
                else
                    engine.recordLap(kart, f.clock.now(), 30000 + race * 100 + lap * 10 + kart, QStringLiteral("80"));
            }
        finished.append({ engine.state().RaceId, engine.state().RaceNumber, memoryLaps(engine.data(), { 5, 6 }) });
        engine.stopRace(0);
        QVERIFY(!engine.state().RaceRunning);
        QCOMPARE(services.unsavedRaces().size(), race + 1);
        QVERIFY2(e.notices.entries().last().text.contains(QDir::toNativeSeparators(fallback.path())),
            qPrintable(e.notices.entries().last().text));
        f.clock.advance(hms(0, 2, 0));
    }
    // Numbers and ids never repeat while races wait.
    QCOMPARE(finished[0].number, 1);
    QCOMPARE(finished[1].number, 2);
    QCOMPARE(finished[2].number, 3);
    QCOMPARE(services.nextRaceNumber(f.clock.now()), 4);
    QCOMPARE(engine.unsavedRaces(), QStringList({ "1", "2", "3" }));
    QCOMPARE(UnsavedRace::filesIn(fallback.path()).size(), 3);
    QCOMPARE(engine.display().statusColor, RaceDisplay::Color::Red);

    // Still full: nothing is stored, nothing is lost.
    QString error;
    QCOMPARE(services.storeUnsavedRaces(&error), 0);
    QVERIFY(!error.isEmpty());
    QCOMPARE(services.unsavedRaces().size(), 3);

    disk.unfill();
    QCOMPARE(services.storeUnsavedRaces(&error), 3);
    QVERIFY(services.unsavedRaces().isEmpty());
    QVERIFY(UnsavedRace::filesIn(fallback.path()).isEmpty());
    for (const Finished &race : std::as_const(finished)) {
        QCOMPARE(storedLaps(archive, race.raceId, { 5, 6 }), race.laps);
        BackupIndexRow row;
        if (backup->indexRow(race.raceId, &row))
            QVERIFY(row.closed);
    }
    QCOMPARE(archive.countRaces(QStringLiteral("data0703")), 3);
    QCOMPARE(services.nextRaceNumber(f.clock.now()), 4);
    // A second try stores nothing twice.
    QCOMPARE(services.storeUnsavedRaces(), 0);
    QCOMPARE(archive.countRaces(QStringLiteral("data0703")), 3);
}

void StoreEngineTest::interruptedRaceIsFinishedAtNextStart_data()
{
    QTest::addColumn<int>("killAtSecond"); // race second of the kill (the race lasts 600 s)
    QTest::addColumn<int>("restartAtSecond");
    QTest::newRow("killed in the cool-down") << 610 << 700;
    QTest::newRow("killed before the planned end, restarted after it") << 590 << 602;
    QTest::newRow("restarted the next day") << 300 << 90000;
}

// The program dies in a race's last part or its cool-down and comes back after the planned end:
// the race is restored, takes the passes the ramps still hold of its time, is stored whole, and
// its number is never given to another race. A pass stamped after its cool-down waits for it.
void StoreEngineTest::interruptedRaceIsFinishedAtNextStart()
{
    QFETCH(int, killAtSecond);
    QFETCH(int, restartAtSecond);
    StoreFixture f(StoreFixture::at(2007, 3, 15, 12, 30));
    ScriptedPrompt prompt;
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    HardwareConfig hardware;
    hardware.Rampa[0].Aktivni = true;
    hardware.Rampa[0].ProData = true;
    hardware.Rampa[0].ProStart = true;
    const auto pass = [](int kart, DateTimeMs time) {
        TPrujezd p;
        p.Rampa = 1;
        p.Kara = quint8(kart);
        p.Accu = QStringLiteral("70");
        p.Cas = time;
        return p;
    };

    QString raceId;
    int number = 0;
    DateTimeMs start = 0;
    DateTimeMs plannedEnd = 0;
    {
        Engine e(f);
        e.services.setBackup(f.backup.get());
        e.settings.Ch_autostart = true;
        e.track.Ed_Prodleva_min = 1; // cool-down 60 s
        PassSoundQueue sounds;
        PassProcessor passes(*e.engine, hardware, e.settings, e.track, e.outputs, sounds);
        passes.processPass(pass(4, f.clock.now())); // starts the race
        start = e.engine->state().StartTime;
        plannedEnd = e.engine->state().PlannedEnd;
        raceId = e.engine->state().RaceId;
        number = e.engine->state().RaceNumber;
        for (DateTimeMs t = start + 30000; t <= start + Ms(killAtSecond) * 1000; t += 30000) {
            f.clock.set(t);
            passes.processPass(pass(4, t));
            if (t >= plannedEnd)
                break;
        }
        f.clock.set(start + Ms(killAtSecond) * 1000);
        if (killAtSecond * 1000 >= plannedEnd - start)
            e.engine->onAlarmCheck(); // the cool-down runs
        // The program dies here.
    }
    QCOMPARE(plannedEnd, start + hms(0, 10, 0));

    f.clock.set(start + Ms(restartAtSecond) * 1000);
    Engine e(f);
    e.services.setBackup(f.backup.get());
    e.settings.Ch_autostart = true;
    e.track.Ed_Prodleva_min = 1;
    // Its number stays taken while it waits.
    QVERIFY(e.services.nextRaceNumber(start) > number);
    QVERIFY(!RaceRecovery::findAndRestore(*f.backup, raceId, f.clock.now()).has_value());
    const auto restored = RaceRecovery::findInterrupted(*f.backup, raceId, f.clock.now());
    QVERIFY(restored.has_value());
    RaceData tables;
    const RaceRecovery::Rebuilt rebuilt = RaceRecovery::rebuildRaceTables(*restored, tables);
    e.engine->restoreTables(std::move(tables), rebuilt.ignoredPassCount, rebuilt.autostartKart);
    RaceEngine::RaceResume resume;
    resume.raceId = restored->header.raceId;
    resume.raceNumber = restored->header.raceNumber;
    resume.raceDate = restored->header.raceDate;
    resume.startTime = restored->header.startTime;
    resume.plannedEnd = restored->header.plannedEnd;
    const DateTimeMs cutoff = plannedEnd + 60000;
    e.engine->finishInterruptedRace(resume, cutoff);
    QVERIFY(e.engine->state().RaceRunning);
    QCOMPARE(e.engine->state().RaceNumber, number);

    // What the ramp still held: kart 4's passes after the kill up to the end of the cool-down
    // belong to the race; kart 9 passed after it.
    PassSoundQueue sounds;
    PassProcessor passes(*e.engine, hardware, e.settings, e.track, e.outputs, sounds);
    const int before = e.engine->data().PassCount[4];
    QList<DateTimeMs> late;
    for (DateTimeMs t = start + Ms(killAtSecond) * 1000 + 30000 - (start + Ms(killAtSecond) * 1000 - start) % 30000;
         t <= cutoff; t += 30000)
        late.append(t);
    for (DateTimeMs t : std::as_const(late))
        passes.processPass(pass(4, t));
    passes.processPass(pass(9, cutoff + 1));
    QCOMPARE(passes.queuedCount(), 1);
    QCOMPARE(e.engine->data().PassCount[4], before + int(late.size()));
    const QList<QList<Ms>> expected = memoryLaps(e.engine->data(), { 4 });

    // Back within the cool-down, it runs to its end; later, the short one.
    const int coolDownLeft = e.engine->state().CoolDownLeft;
    QCOMPARE(coolDownLeft, std::max<int>(RaceEngine::kFinishSeconds, int((cutoff - f.clock.now() + 999) / 1000)));
    for (int i = 0; i < coolDownLeft; ++i) {
        QVERIFY(e.engine->state().RaceRunning);
        f.clock.advance(1000);
        e.engine->onCoolDownTick();
    }
    QVERIFY(!e.engine->storing());
    QCOMPARE(storedLaps(*f.archive, raceId, { 4 }), expected);
    BackupIndexRow row;
    QVERIFY(f.backup->indexRow(raceId, &row));
    QVERIFY(row.closed);
    RaceArchive::StoredRace stored;
    QVERIFY(f.archive->loadRace(raceId, f.archive->monthTableHolding(raceId), &stored));
    QCOMPARE(stored.end, timeOfDay(std::min(cutoff, f.clock.now())));
    QVERIFY2(e.engine->display().statusBarText.contains(
                 QStringLiteral("Závod číslo %1 byl přerušen a byl uložen po spuštění").arg(number)),
        qPrintable(e.engine->display().statusBarText));
    // Kart 9's pass waited for it and then started the next race, with the next number.
    QCOMPARE(passes.queuedCount(), 0);
    if (e.engine->state().RaceRunning) {
        QVERIFY(e.engine->state().RaceId != raceId);
        QCOMPARE(e.engine->data().PassCount[9], 1);
        if (dateOnly(f.clock.now()) == dateOnly(start))
            QCOMPARE(e.engine->state().RaceNumber, number + 1);
    } else {
        QCOMPARE(e.engine->phase(), RacePhase::AutostartPause);
        QCOMPARE(e.services.nextRaceNumber(start), number + 1);
    }
    QVERIFY(!RaceRecovery::findInterrupted(*f.backup, raceId, f.clock.now()).has_value());
}

QTEST_GUILESS_MAIN(StoreEngineTest)
#include "tst_storeengine.moc"
