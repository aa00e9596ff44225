/*
 * Checks the audit trail of manual changes against the real archive and run backup. Each change
 * must leave one entry with its time, race, kart, lap, and old and new text: a lap corrected or
 * inserted, a stored driver name, a TOP 10 rename or delete, a track record edit or reset, or a
 * race recompute. A SQLite trigger aborting either the change or the audit insert must leave
 * neither written. Lap changes made during a race are held in RaceData::ManualChanges and in the
 * backup, survive a crash through RaceRecovery, and reach the archive once when the race is
 * stored. Running wires a RaceEngine and LapEditor onto the fixture's stores, and refuse and allow
 * add and drop the blocking trigger.
 */
#include "storefixture.h"

#include "common/auditentry.h"
#include "common/drivername.h"
#include "common/inifile.h"
#include "common/notices.h"
#include "common/paths.h"
#include "race/lapeditor.h"
#include "race/passsoundqueue.h"
#include "race/raceengine.h"
#include "ramp/linkstate.h"
#include "settings/programsettings.h"
#include "settings/trackmanager.h"
#include "settings/trackrecordeditor.h"
#include "settings/tracksettings.h"
#include "store/audittrail.h"
#include "store/backupservices.h"
#include "store/ensuretables.h"
#include "store/racerecovery.h"
#include "store/top10store.h"
#include "store/unsavedrace.h"
#include "storeonlyservices.h"
#include "support/racefixture.h"
#include "support/scriptedprompt.h"

#include <QSqlQuery>
#include <QTest>

using namespace lapora;

namespace {

const QString kTrack = QStringLiteral("Hala");

// A race on the track "Hala" with its backup on, the real store behind it and the lap editor
// in front of it.
struct Running {
    // Members are built in declaration order, so track exists before services takes it by
    // reference. The settings and track fields are set in the body before the engine is built from
    // them and initialised.
    explicit Running(StoreFixture &f)
        : services(*f.archive, track)
        , backup(*f.backup)
    {
        settings.ch_tisk_vysl = false;
        settings.ch_top10_auto = false;
        settings.cb_manual_entry = true;
        track.nazev = kTrack;
        // ch_run_backup is set because the tests read the lap changes back from the backup
        // database.
        track.ch_run_backup = true;
        services.setVersion(QStringLiteral("3.59.0"));
        trackSignals.link = &link;
        trackSignals.settings = &settings;
        engine = std::make_unique<RaceEngine>(settings, track, trackSignals, services, backup, outputs, notices);
        engine->initialise();
        editor = std::make_unique<LapEditor>(*engine, settings, track, outputs, sounds, notices);
    }

    // Starts a race; kart 5 passes 5 s after the start, then drives three laps of 30 s. The
    // clock stands 5 s after its last pass.
    void startWithKart5(StoreFixture &f)
    {
        // Start at T; the zero pass lands at T+5 s and laps 1..3 at T+35, 65 and 95 s, leaving the
        // clock at T+100 s. Lap 2 is 00:30.000, the old value the corrections expect, and a lap
        // added next becomes lap 4.
        engine->startRace();
        f.clock.advance(5000);
        QVERIFY(engine->recordZeroPass(5, f.clock.now(), 5000, QStringLiteral("77"), false));
        for (int lap = 1; lap <= 3; ++lap) {
            f.clock.advance(30000);
            QVERIFY(engine->recordLap(5, f.clock.now(), 30000, QStringLiteral("77")));
        }
        f.clock.advance(5000);
    }

    ProgramSettings settings;
    TrackSettings track;
    LinkState link;
    RecordingServices trackSignals; // the track signals only
    RecordingOutputs outputs;
    Notices notices;
    PassSoundQueue sounds;
    StoreOnlyServices services;
    BackupServices backup;
    std::unique_ptr<RaceEngine> engine;
    std::unique_ptr<LapEditor> editor;
};

// Reads the newest 1000 entries and keeps those of the given kind.
QList<AuditEntry> entriesOfKind(StoreDatabase &db, const QString &kind)
{
    QList<AuditEntry> found;
    for (const AuditEntry &e : AuditTrail::latest(db.database(), 1000))
        if (e.kind == kind)
            found.append(e);
    return found;
}

// Counts 0 when the audit table does not exist yet, so a database never given the table has no
// entries.
int auditRows(StoreDatabase &db)
{
    if (!db.tableExists(AuditTrail::tableName()))
        return 0;
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM audit")).toInt();
}

// Creates a trigger named refuse that aborts every `when` on `table` with the message refused. The
// table must already exist. Only one such trigger can exist at a time, since allow drops it by
// that name.
void refuse(StoreDatabase &db, const QString &when, const QString &table)
{
    QString error;
    QVERIFY2(db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                         .arg(when, table),
                 {}, &error),
        qPrintable(error));
}

void allow(StoreDatabase &db)
{
    QVERIFY(db.exec(QStringLiteral("DROP TRIGGER refuse")));
}

// A stored race with kart 4 named "Jan" and kart 6 named "Eva", three laps each.
RaceState storeRace(StoreFixture &f)
{
    RaceState race = StoreFixture::race(f.clock.now());
    RaceData data;
    StoreFixture::drive(data, 4, 3);
    StoreFixture::drive(data, 6, 3);
    data.DriverName[4] = QStringLiteral("Jan");
    data.DriverName[6] = QStringLiteral("Eva");
    SaveRaceExtras extras;
    extras.savedAt = f.clock.now();
    QString error;
    if (!f.archive->saveRace(QStringLiteral("data0703"), race, data, {}, extras, nullptr, &error))
        qWarning("race not stored: %s", qPrintable(error));
    return race;
}

// The TOP 10 of "Hala" with one entry: kart 3, 00:41.000, "Starý", race 2 of 15.3.2007.
int seedTop10(StoreFixture &f)
{
    Top10 slots;
    Top10Slot s;
    s.Trat = kTrack;
    s.Datum = StoreFixture::at(2007, 3, 15);
    s.Aktivni = QStringLiteral("Ano");
    s.Poradi = 1;
    s.Posloupnost = 2;
    s.Kara = 3;
    s.Cas = hms(0, 0, 41);
    s.Jmeno = QStringLiteral("Starý");
    slots.fill({ s });
    Top10Store store(f.archive->database());
    if (!store.saveTop10(kTrack, slots))
        qWarning("TOP 10 not seeded");
    return store.rows(kTrack).value(0).Pocitadlo;
}

// The track file with a record of 00:41.000 by "Jan" from race 0703141000, the record limit 0:10.
void writeRecord()
{
    IniFile ini(Paths::trackIni());
    ini.load();
    ini.writeString(kTrack, QStringLiteral("nazev"), kTrack);
    ini.writeString(kTrack, QStringLiteral("rekord"), QStringLiteral("00:41.000"));
    ini.writeString(kTrack, QStringLiteral("jmeno"), QStringLiteral("Jan"));
    ini.writeString(kTrack, QStringLiteral("cislo"), QStringLiteral("0703141000"));
    QVERIFY(ini.save());
    IniFile program(Paths::programIni());
    program.load();
    program.writeString(QStringLiteral("TF_Seting"), QStringLiteral("CB_trate_text"), kTrack);
    QVERIFY(program.save());
}

} // namespace

// The audit trail: every manual change leaves its entry, in the transaction of the change; the
// laps changed during a race travel with the race through a restart into the archive.
class AuditTrailTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyManualChangeLeavesItsEntry_data();
    void everyManualChangeLeavesItsEntry();
    void changeAndEntryAreOneTransaction_data();
    void changeAndEntryAreOneTransaction();
    void correctedLapSurvivesRestartAndReachesTheArchive();
    void unsavedRaceKeepsItsChanges();
    void purgedBackupTakesItsEntries();
};

void AuditTrailTest::everyManualChangeLeavesItsEntry_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("ofTheRace"); // the entry names the race the change was made in
    QTest::addColumn<QString>("raceId"); // else this one
    QTest::addColumn<int>("kart");
    QTest::addColumn<int>("lap");
    QTest::addColumn<QString>("oldValue");
    QTest::addColumn<QString>("newValue");

    QTest::newRow("lap corrected") << "lap corrected" << AuditKind::lapEdit << true << QString() << 5 << 2
                                   << "00:30.000"
                                   << "00:29.500";
    // The lap inserted after three laps is kart 5's lap 4, with no old value.
    QTest::newRow("lap inserted") << "lap inserted" << AuditKind::lapAdd << true << QString() << 5 << 4 << ""
                                  << "00:04.000";
    QTest::newRow("driver name of a stored race")
        << "driver name" << AuditKind::driverName << true << QString() << 4 << 0 << "Jan"
        << "Jan Novák";
    QTest::newRow("TOP 10 name") << "top10 name" << AuditKind::top10Name << false << QString() << 3 << 0 << "Starý"
                                 << "D'Artagnan";
    QTest::newRow("TOP 10 entry deleted")
        << "top10 delete" << AuditKind::top10Delete << false << QString() << 3 << 0 << "Starý (kára 3, 00:41.000)"
        << "";
    // Record changes name the race from the track file's cislo, not a race made in the test.
    QTest::newRow("track record edited") << "record edit" << AuditKind::recordEdit << false << "0703141000" << 0 << 0
                                         << "00:41.000 Jan"
                                         << "00:40.500 Petr";
    QTest::newRow("track record erased") << "record reset" << AuditKind::recordReset << false << "0703141000" << 0 << 0
                                         << "00:41.000 Jan"
                                         << "";
    // A recompute carries no kart, lap or values.
    QTest::newRow("race recomputed") << "recomputed" << AuditKind::raceRecompute << true << QString() << 0 << 0 << ""
                                     << "";
}

void AuditTrailTest::everyManualChangeLeavesItsEntry()
{
    QFETCH(QString, change);
    QFETCH(QString, kind);
    QFETCH(bool, ofTheRace);
    QFETCH(QString, raceId);
    QFETCH(int, kart);
    QFETCH(int, lap);
    QFETCH(QString, oldValue);
    QFETCH(QString, newValue);

    StoreFixture f;
    // Points the ini paths at the test's dir for writeRecord and TrackManager.
    Paths::init(f.dir.path());
    ScriptedPrompt prompt;
    // ensureTables must create the audit table in the archive, which the next line checks.
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    QVERIFY(f.archive->tableFileExists(AuditTrail::tableName()));
    StoreDatabase &db = f.archive->database();
    DateTimeMs changedAt = 0;

    if (change.startsWith(QLatin1String("lap"))) {
        Running r(f);
        r.startWithKart5(f);
        raceId = r.engine->state().RaceId;
        changedAt = f.clock.now();
        // Corrects kart 5's lap 2 to 29.5 s or inserts a 4 s lap. Either is applied with no
        // notice.
        const LapEditor::Result result = change == QLatin1String("lap corrected")
            ? r.editor->editLap(5, 2, QStringLiteral("00:29.500"))
            : r.editor->addLap(5, QStringLiteral("00:04.000"));
        QCOMPARE(result, LapEditor::Result::Applied);
        QCOMPARE(r.notices.count(), 0);
        // The race holds the change until it is stored; the backup has it meanwhile.
        QCOMPARE(r.engine->data().ManualChanges.size(), 1);
        QCOMPARE(AuditTrail::forRace(f.backup->database().database(), raceId), r.engine->data().ManualChanges);
        // The archive gets nothing until the race is stored; stopRace then stores it into data0703
        // with its entry.
        QCOMPARE(auditRows(db), 0);
        f.clock.advance(1000);
        r.engine->stopRace(0);
        QVERIFY(f.archive->raceExists(raceId, QStringLiteral("data0703")));
    } else if (change == QLatin1String("driver name")) {
        raceId = storeRace(f).RaceId;
        RaceArchive::StoredRace stored;
        QVERIFY(f.archive->loadRace(raceId, QStringLiteral("data0703"), &stored));
        // The names list is indexed by kart − 1: index 5 is kart 6 (Eva) and index 3 is kart 4.
        QStringList names = DriverName::namesFromText(stored.driverNames);
        QCOMPARE(names.value(5), QStringLiteral("Eva"));
        names[3] = QStringLiteral("Jan Novák");
        changedAt = f.clock.now();
        QVERIFY(f.archive->updateStoredDriverNames(raceId, DriverName::namesText(names)));
    } else if (change.startsWith(QLatin1String("top10"))) {
        const int counter = seedTop10(f);
        QVERIFY(counter > 0);
        changedAt = f.clock.now();
        Top10Store store(db);
        if (change == QLatin1String("top10 name"))
            QVERIFY(store.setTop10Name(QStringLiteral("D'Artagnan"), counter));
        else
            QVERIFY(store.deleteTop10Entry(counter));
    } else if (change.startsWith(QLatin1String("record"))) {
        writeRecord();
        TrackManager tracks;
        tracks.loadAtStartup();
        // The record editor's entries go through this hook into the archive's audit table.
        tracks.setRecordChangeHook([&](const AuditEntry &entry) { return AuditTrail::record(db.database(), entry); });
        TrackRecordEditor editor(tracks, Paths::programIni());
        editor.open();
        changedAt = f.clock.now();
        if (change == QLatin1String("record edit")) {
            QVERIFY(editor.save(QStringLiteral("00:40.500"), QStringLiteral("Petr"), true));
        } else {
            // Queues a Yes for any question resetRecord asks.
            prompt.answer(Prompt::Button::Yes);
            QVERIFY(editor.resetRecord());
        }
    } else {
        // The recompute of a stored race writes its entry through the trail itself, in its own
        // transaction.
        raceId = storeRace(f).RaceId;
        changedAt = f.clock.now();
        AuditEntry entry;
        entry.time = changedAt;
        entry.kind = AuditKind::raceRecompute;
        entry.description = AuditKind::text(entry.kind);
        entry.raceId = raceId;
        QVERIFY(db.transaction());
        QVERIFY(AuditTrail::record(db.database(), entry));
        QVERIFY(db.commit());
    }
    if (!ofTheRace && change.startsWith(QLatin1String("top10")))
        raceId.clear();

    const QList<AuditEntry> entries = entriesOfKind(db, kind);
    QCOMPARE(entries.size(), 1);
    const AuditEntry &e = entries.first();
    // The entry carries the clock at the change; for lap changes, that is before the one-second
    // advance to stopRace.
    QCOMPARE(e.time, changedAt);
    QCOMPARE(e.raceId, raceId);
    QCOMPARE(e.kart, kart);
    QCOMPARE(e.lap, lap);
    QCOMPARE(e.oldValue, oldValue);
    QCOMPARE(e.newValue, newValue);
    QVERIFY(!e.description.isEmpty());
    // Nothing else was written down: a name that did not change (Eva) leaves no entry.
    QCOMPARE(auditRows(db), 1);
    if (!raceId.isEmpty())
        QCOMPARE(AuditTrail::forRace(db.database(), raceId), entries);
    // Only lap changes mark laps.
    const ManualLaps laps = AuditTrail::changedLaps(db.database(), raceId);
    // changesLap decides by kind: only lap kinds must mark exactly their (kart, lap).
    QCOMPARE(laps.contains(kart, lap), AuditKind::changesLap(kind));
    QCOMPARE(laps.size(), AuditKind::changesLap(kind) ? 1 : 0);
}

void AuditTrailTest::changeAndEntryAreOneTransaction_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("entryRefused"); // else the change itself is refused
    // Each change runs twice: once with the audit insert refused, and once with the change's own
    // statement refused.
    for (const char *change : { "driver names", "top10 name", "top10 delete", "race stored", "lap corrected" }) {
        QTest::addRow("%s, entry refused", change) << QString::fromLatin1(change) << true;
        QTest::addRow("%s, change refused", change) << QString::fromLatin1(change) << false;
    }
}

void AuditTrailTest::changeAndEntryAreOneTransaction()
{
    QFETCH(QString, change);
    QFETCH(bool, entryRefused);

    StoreFixture f;
    ScriptedPrompt prompt;
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    StoreDatabase &db = f.archive->database();

    if (change == QLatin1String("driver names")) {
        const QString raceId = storeRace(f).RaceId;
        const QString before
            = db.scalar(QStringLiteral("SELECT Jezdci FROM data0703 WHERE Cislo = ?"), { raceId }).toString();
        refuse(db, entryRefused ? QStringLiteral("INSERT") : QStringLiteral("UPDATE"),
            entryRefused ? QStringLiteral("audit") : QStringLiteral("data0703"));
        QStringList names = DriverName::namesFromText(before);
        names[3] = QStringLiteral("Petr");
        QString error;
        QVERIFY(!f.archive->updateStoredDriverNames(raceId, DriverName::namesText(names), &error));
        QVERIFY(error.contains(QLatin1String("refused")));
        // All 4 rows, one per lap 0..3 of the stored race, still carry the old names.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM data0703 WHERE Cislo = ? AND Jezdci = ?"),
                       { raceId, before })
                     .toInt(),
            4);
        QCOMPARE(auditRows(db), 0);
        // Once both are allowed, both are written.
        allow(db);
        QVERIFY(f.archive->updateStoredDriverNames(raceId, DriverName::namesText(names)));
        QCOMPARE(auditRows(db), 1);
    } else if (change.startsWith(QLatin1String("top10"))) {
        const int counter = seedTop10(f);
        const bool rename = change == QLatin1String("top10 name");
        // The refused statement depends on the change: UPDATE of top10 for a rename, DELETE for a
        // deletion, or the INSERT into audit.
        refuse(db,
            entryRefused ? QStringLiteral("INSERT") : (rename ? QStringLiteral("UPDATE") : QStringLiteral("DELETE")),
            entryRefused ? QStringLiteral("audit") : QStringLiteral("top10"));
        Top10Store store(db);
        QVERIFY(rename ? !store.setTop10Name(QStringLiteral("Nový"), counter) : !store.deleteTop10Entry(counter));
        const QList<Top10Slot> rows = store.rows(kTrack);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().Jmeno, QStringLiteral("Starý"));
        QCOMPARE(auditRows(db), 0);
        allow(db);
        QVERIFY(rename ? store.setTop10Name(QStringLiteral("Nový"), counter) : store.deleteTop10Entry(counter));
        QCOMPARE(auditRows(db), 1);
    } else if (change == QLatin1String("race stored")) {
        // A race with a corrected lap: the race and its entry are stored together.
        RaceState race = StoreFixture::race(f.clock.now());
        RaceData data;
        StoreFixture::drive(data, 4, 3);
        AuditEntry entry;
        entry.time = f.clock.now();
        entry.kind = AuditKind::lapEdit;
        entry.raceId = race.RaceId;
        entry.kart = 4;
        entry.lap = 2;
        entry.oldValue = QStringLiteral("00:31.004");
        entry.newValue = QStringLiteral("00:30.004");
        data.ManualChanges.append(entry);
        // Either the race's own insert or its entry's insert is refused, and saveRace must fail as
        // a whole.
        refuse(db, QStringLiteral("INSERT"), entryRefused ? QStringLiteral("audit") : QStringLiteral("data0703"));
        QVERIFY(!f.archive->saveRace(QStringLiteral("data0703"), race, data, {}, SaveRaceExtras()));
        QVERIFY(!f.archive->raceExists(race.RaceId, QStringLiteral("data0703")));
        QCOMPARE(auditRows(db), 0);
        allow(db);
        QVERIFY(f.archive->saveRace(QStringLiteral("data0703"), race, data, {}, SaveRaceExtras()));
        QCOMPARE(AuditTrail::forRace(db.database(), race.RaceId), data.ManualChanges);
    } else {
        // A lap corrected in the running race: the backup's rows of the lap and the entry go to
        // disk together. A refused write waits in memory with the rest and goes again later.
        Running r(f);
        r.startWithKart5(f);
        const QString raceId = r.engine->state().RaceId;
        StoreDatabase &backup = f.backup->database();
        // The trigger needs the backup's audit table to exist, so it is created first.
        QVERIFY(AuditTrail::ensureTable(backup.database()));
        refuse(backup, entryRefused ? QStringLiteral("INSERT") : QStringLiteral("UPDATE"),
            entryRefused ? QStringLiteral("audit") : QStringLiteral("R") + raceId);
        QCOMPARE(r.editor->editLap(5, 2, QStringLiteral("00:29.500")), LapEditor::Result::Applied);
        // The edit still lands in memory; only the write to disk failed.
        QCOMPARE(r.engine->data().lap(2, 5), Ms(29500));
        QCOMPARE(r.notices.count(), 1); // not backed up: told as a notice
        const QString lapTime = QStringLiteral("SELECT Cas FROM R%1 WHERE Kara = 5 AND Kolo = 2").arg(raceId);
        // The backup still shows 30 s until the waiting writes go again.
        QCOMPARE(backup.scalar(lapTime).toString(), QStringLiteral("00:00:30.000"));
        QCOMPARE(auditRows(backup), 0);
        allow(backup);
        // The next pass takes the waiting writes with it.
        r.backup.beginBatch();
        QVERIFY(r.engine->recordZeroPass(6, f.clock.now(), 4000, QStringLiteral("70"), false));
        QVERIFY(r.backup.commitBatch(1, 3));
        QCOMPARE(backup.scalar(lapTime).toString(), QStringLiteral("00:00:29.500"));
        QCOMPARE(AuditTrail::forRace(backup.database(), raceId), r.engine->data().ManualChanges);
    }
}

void AuditTrailTest::correctedLapSurvivesRestartAndReachesTheArchive()
{
    StoreFixture f;
    ScriptedPrompt prompt;
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    QString raceId;
    QList<AuditEntry> made;
    {
        Running r(f);
        r.startWithKart5(f);
        raceId = r.engine->state().RaceId;
        QCOMPARE(r.editor->editLap(5, 2, QStringLiteral("00:29.500")), LapEditor::Result::Applied);
        f.clock.advance(2000);
        QCOMPARE(r.editor->addLap(5, QStringLiteral("00:06.000")), LapEditor::Result::Applied);
        made = r.engine->data().ManualChanges;
        QCOMPARE(made.size(), 2);
        // The program dies here: no end processing.
    }
    // A minute later, the race's header, passes and manual changes are recovered from the backup.
    f.clock.advance(hms(0, 1, 0));
    const auto restored = RaceRecovery::findAndRestore(*f.backup, raceId, f.clock.now());
    QVERIFY(restored.has_value());
    QCOMPARE(restored->manualChanges, made);

    Running r(f);
    RaceData tables = r.engine->data();
    // The lap tables are refilled from the recovered passes before the engine is told the race
    // still runs.
    const RaceRecovery::Rebuilt rebuilt = RaceRecovery::rebuildRaceTables(*restored, tables);
    r.engine->restoreTables(std::move(tables), rebuilt.ignoredPassCount, rebuilt.autostartKart);
    RaceEngine::RaceResume resume;
    resume.raceId = restored->header.raceId;
    resume.raceNumber = restored->header.raceNumber;
    resume.raceDate = restored->header.raceDate;
    resume.startTime = restored->header.startTime;
    resume.plannedEnd = restored->header.plannedEnd;
    r.engine->restoreRunningRace(resume);
    QVERIFY(r.engine->state().RaceRunning);
    QCOMPARE(r.engine->data().ManualChanges, made);
    QCOMPARE(r.engine->data().lap(2, 5), Ms(29500));
    // Kart 5's lap 4 is the inserted 6 s lap.
    QCOMPARE(r.engine->data().lap(4, 5), Ms(6000));

    // One more correction after the restart joins them.
    QCOMPARE(r.editor->editLap(5, 3, QStringLiteral("00:30.100")), LapEditor::Result::Applied);
    made = r.engine->data().ManualChanges;
    QCOMPARE(made.size(), 3);
    r.engine->stopRace(0);
    QVERIFY(f.archive->raceExists(raceId, QStringLiteral("data0703")));
    StoreDatabase &db = f.archive->database();
    QCOMPARE(AuditTrail::forRace(db.database(), raceId), made);
    const ManualLaps laps = AuditTrail::changedLaps(db.database(), raceId);
    // Laps 2 and 4 changed before the restart and lap 3 after; lap 1 never changed.
    QVERIFY(laps.contains(5, 2) && laps.contains(5, 3) && laps.contains(5, 4));
    QVERIFY(!laps.contains(5, 1));
    RaceArchive::StoredRace stored;
    QVERIFY(f.archive->loadRace(raceId, QStringLiteral("data0703"), &stored));
    // stored.laps is indexed [lap][kart − 1], so (2, 4) is kart 5's lap 2.
    QCOMPARE(stored.laps.at(2).at(4), Ms(29500));

    // Storing the race again (from a recovery file, say) does not write its entries twice.
    RaceState again = r.engine->state();
    // The same race saved a second time must leave the entry list as it was.
    QVERIFY(f.archive->saveRace(QStringLiteral("data0703"), again, r.engine->data(), {}, SaveRaceExtras()));
    QCOMPARE(AuditTrail::forRace(db.database(), raceId), made);
}

void AuditTrailTest::unsavedRaceKeepsItsChanges()
{
    StoreFixture f;
    UnsavedRace unsaved;
    unsaved.monthTable = QStringLiteral("data0703");
    unsaved.race = StoreFixture::race(f.clock.now());
    StoreFixture::drive(unsaved.data, 4, 3);
    for (int lap : { 2, 3 }) {
        AuditEntry e;
        // Offsets of 2 and 3 ms after now give the two entries distinct times.
        e.time = f.clock.now() + lap;
        e.kind = lap == 2 ? AuditKind::lapEdit : AuditKind::lapAdd;
        e.description = AuditKind::text(e.kind);
        e.raceId = unsaved.race.RaceId;
        e.kart = 4;
        e.lap = lap;
        e.oldValue = lap == 2 ? QStringLiteral("00:31.004") : QString();
        e.newValue = QStringLiteral("00:30.004");
        unsaved.data.ManualChanges.append(e);
    }
    // The file name derives from the race id and lies in the test's dir.
    const QString path = f.dir.filePath(UnsavedRace::fileName(unsaved.race.RaceId));
    QVERIFY(unsaved.write(path));
    UnsavedRace read;
    QVERIFY(read.read(path));
    QCOMPARE(read.data.ManualChanges, unsaved.data.ManualChanges);
    // Stored from the file, the race brings them into the archive.
    QVERIFY(f.archive->saveRace(read.monthTable, read.race, read.data, read.pitLog, read.extras));
    QCOMPARE(AuditTrail::forRace(f.archive->database().database(), unsaved.race.RaceId), unsaved.data.ManualChanges);
}

void AuditTrailTest::purgedBackupTakesItsEntries()
{
    StoreFixture f;
    ScriptedPrompt prompt;
    QVERIFY(ensureTables(*f.archive, *f.backup, f.clock.now(), 90));
    QString raceId;
    {
        Running r(f);
        r.startWithKart5(f);
        raceId = r.engine->state().RaceId;
        QCOMPARE(r.editor->editLap(5, 2, QStringLiteral("00:29.500")), LapEditor::Result::Applied);
        // stopRace stores the race, copying its entry into the archive as well.
        r.engine->stopRace(0);
    }
    QCOMPARE(AuditTrail::forRace(f.backup->database().database(), raceId).size(), 1);
    // Three days later, purgeRunBackups drops the race's backup, and the backup's audit entries
    // for it go too.
    f.clock.advance(hms(24 * 3, 0, 0));
    QVERIFY(f.backup->purgeRunBackups(1, f.clock.now()));
    QVERIFY(AuditTrail::forRace(f.backup->database().database(), raceId).isEmpty());
    // The archive keeps the race's entry.
    QCOMPARE(AuditTrail::forRace(f.archive->database().database(), raceId).size(), 1);
}

QTEST_GUILESS_MAIN(AuditTrailTest)
#include "tst_audittrail.moc"
