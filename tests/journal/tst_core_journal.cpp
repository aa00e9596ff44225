#include "app/core/laporacore.h"
#include "common/auditentry.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "journal/journalreplay.h"
#include "journal/passjournal.h"
#include "journal/racerecompute.h"
#include "race/lapeditor.h"
#include "race/racedata.h"
#include "race/raceengine.h"
#include "ramp/ramplink.h"
#include "settings/trackmanager.h"
#include "store/audittrail.h"
#include "store/racerevisions.h"
#include "store/storemodule.h"
#include "store/tablenames.h"
#include "support/singlerampsetup.h"
#include "support/trackrun.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace lapora;

// Races on the simulated track, the journal the program wrote of them, and its replay through
// the engine again: the replay must give the stored races exactly, and a replay with another
// minimum lap time must drop exactly the laps under it.
class CoreJournalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void replayEqualsTheArchive();
    void replayToolComparesWithTheArchive();
    void recomputeWithALargerMinimumLap();
    void recomputedRaceStoredAsANewRevision();
    void aJournalFromTheMiddleOfARace();

private:
    // Moves the clock in 10 ms steps, polling the track and ticking the engine's timers as
    // their QTimers would.
    void run(Ms ms) { m_track.run(*m_core, *m_setup.clock, ms); }
    QList<JournalRecord> journal() const;
    QList<Ms> storedLaps(const QString &raceId, int kart);

    SingleRampSetup m_setup;
    std::unique_ptr<LaporaCore> m_core;
    QStringList m_raceIds;
    int m_correctedKart = 0; // its first lap of race 1 was corrected by hand
    TrackRun m_track;
};

void CoreJournalTest::initTestCase()
{
    m_setup.prepare([](IniFile &program) {
        // The first pass starts a race, and so does the first pass after the 20 s pause that
        // follows a race.
        program.writeBool("Global", "Ch_autostart", true);
        program.writeInt("Global", "ed_autostart_minuty", 0);
        program.writeInt("Global", "ed_autostart_sekundy", 20);
    });
    LaporaCore::Options options = SingleRampSetup::options();
    options.simulator->karts = 6;
    options.simulator->firstKart = 3;
    options.simulator->lapTimeMs = 24000;
    options.simulator->spreadMs = 1500;
    options.simulator->startGapMs = 900;
    options.simulator->seed = 7;
    m_core = std::make_unique<LaporaCore>(options);
    TrackSettings &track = m_core->tracks().current();
    track.hodiny = 0;
    track.minuty = 3;
    track.sekundy = 0;
    track.Ed_Prodleva = 15;
    track.Ed_Prodleva_min = 0;
    track.ch_kola_limit_ignore = true;
    track.ed_spodni_limit_kola = 10;
    m_core->startRacePath();
    RaceEngine &engine = m_core->engine();

    // Race 1: started by the first pass, ended by its planned end and the cool-down; a lap
    // corrected by hand in the middle.
    for (int i = 0; i < 60 && !engine.state().RaceRunning; ++i)
        run(1000);
    QVERIFY(engine.state().RaceRunning);
    m_raceIds.append(engine.state().RaceId);
    run(90000);
    int kart = 0;
    for (int k = 1; k <= RaceData::kMaxKart && !kart; ++k)
        if (engine.data().validLapCount(k) >= 2)
            kart = k;
    QVERIFY(kart);
    UserMessage refusal;
    QCOMPARE(m_core->lapEditor().editLap(kart, 1, QStringLiteral("00:25.321"), &refusal), LapEditor::Result::Applied);
    m_correctedKart = kart;
    // The hardware changes in the middle of the race: the journal notes the settings again.
    m_core->hardware().Rampa[3].Popis = QStringLiteral("Náhradní");
    run(3 * 60000 - 90000 + 20000);
    QVERIFY(!engine.state().RaceRunning);

    // Race 2: started by the first pass after the pause, stopped by the operator, the
    // cool-down run out.
    QVERIFY(engine.autostartTimerRunning());
    run(30000);
    QVERIFY(engine.state().RaceRunning);
    m_raceIds.append(engine.state().RaceId);
    QVERIFY(m_raceIds[0] != m_raceIds[1]);
    run(70000);
    engine.stopButton();
    run(20000);
    QVERIFY(!engine.state().RaceRunning);
    for (const QString &id : std::as_const(m_raceIds))
        QVERIFY2(
            m_core->store().archive().raceExists(id, m_core->store().archive().monthTableHolding(id)), qPrintable(id));
}

void CoreJournalTest::cleanupTestCase()
{
    m_core.reset();
    m_setup.release();
}

QList<JournalRecord> CoreJournalTest::journal() const
{
    const QStringList files = QDir(Paths::journal()).entryList({ QStringLiteral("*.lpj") }, QDir::Files, QDir::Name);
    QList<JournalRecord> records;
    for (const QString &name : files) {
        const JournalFormat::ReadResult read = JournalFormat::readFile(QDir(Paths::journal()).filePath(name));
        if (read.torn() || read.badHeader)
            qWarning() << name << "is torn or not a journal";
        records += read.records;
    }
    return records;
}

QList<Ms> CoreJournalTest::storedLaps(const QString &raceId, int kart)
{
    RaceArchive &archive = m_core->store().archive();
    RaceArchive::StoredRace stored;
    QString why;
    if (!archive.loadRace(raceId, archive.monthTableHolding(raceId), &stored, &why))
        qWarning() << why;
    QList<Ms> laps;
    for (qsizetype lap = 1; lap < stored.laps.size(); ++lap)
        if (const Ms t = stored.laps.at(lap).value(kart - 1))
            laps.append(t);
    return laps;
}

void CoreJournalTest::replayEqualsTheArchive()
{
    const QList<JournalRecord> records = journal();
    QVERIFY(!records.isEmpty());
    QCOMPARE(records.first().type, JournalRecord::Type::Opened);
    int events = 0, steps = 0;
    for (const JournalRecord &r : records) {
        events += r.type == JournalRecord::Type::Event;
        steps += r.type == JournalRecord::Type::Step;
    }
    QVERIFY(events > 50);
    QVERIFY(steps > 20); // the cool-down ticks, the alarm, the correction, STOP

    const JournalReplay::Outcome outcome = JournalReplay::run(records);
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    QVERIFY2(outcome.notes.isEmpty(), qPrintable(outcome.notes.join(u'\n')));
    QCOMPARE(outcome.races.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const JournalReplay::Race &race = outcome.races[i];
        QCOMPARE(race.raceId, m_raceIds[i]);
        QVERIFY(race.stored);
        const QStringList differences = JournalReplay::compare(race, m_core->store().archive());
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u'\n')));
        QVERIFY(race.result.laps.size() > 3);
    }
    // The corrected lap is in the archive, and so in the replay: compare() saw it.
    bool corrected = false;
    for (int kart = 1; kart <= RaceData::kMaxKart; ++kart)
        corrected = corrected || storedLaps(m_raceIds[0], kart).value(0) == 25321;
    QVERIFY(corrected);
}

void CoreJournalTest::replayToolComparesWithTheArchive()
{
    const QStringList journals = QDir(Paths::journal()).entryList({ QStringLiteral("*.lpj") }, QDir::Files, QDir::Name);
    QCOMPARE(journals.size(), 1);
    const QString path = QDir(Paths::journal()).filePath(journals.first());
    QCOMPARE(journals.first(), QStringLiteral("2026-06-20.lpj"));

    QProcess tool;
    tool.start(QStringLiteral(LAPORA_REPLAY), { QStringLiteral("--compare"), Paths::root(), path });
    QVERIFY(tool.waitForFinished(60000));
    QString out = QString::fromUtf8(tool.readAllStandardOutput());
    QVERIFY2(tool.exitCode() == 0, qPrintable(out + QString::fromUtf8(tool.readAllStandardError())));
    QVERIFY(out.contains(QStringLiteral("2 závodů porovnáno, 0 se liší")));

    // A lap changed in the archive behind the program's back: the tool finds it.
    RaceArchive &archive = m_core->store().archive();
    const QString month = archive.monthTableHolding(m_raceIds[1]);
    QSqlQuery q(archive.database().database());
    QVERIFY(q.prepare(QStringLiteral("SELECT MIN(Pocitadlo) FROM \"%1\" WHERE Cislo = ?").arg(month)));
    q.addBindValue(m_raceIds[1]);
    QVERIFY(q.exec() && q.next());
    const int firstRow = q.value(0).toInt();
    int kart = 0;
    for (int k = 1; k <= RaceData::kMaxKart && !kart; ++k)
        if (storedLaps(m_raceIds[1], k).size() >= 2)
            kart = k;
    QVERIFY(kart);
    QVERIFY(
        q.prepare(QStringLiteral("UPDATE \"%1\" SET \"F%2ptime\" = '00:00:59.999' WHERE Cislo = ? AND Pocitadlo = ?")
                      .arg(month)
                      .arg(kart)));
    q.addBindValue(m_raceIds[1]);
    q.addBindValue(firstRow + 2);
    QVERIFY(q.exec());
    QCOMPARE(q.numRowsAffected(), 1);

    tool.start(QStringLiteral(LAPORA_REPLAY), { QStringLiteral("--compare"), Paths::root(), path });
    QVERIFY(tool.waitForFinished(60000));
    out = QString::fromUtf8(tool.readAllStandardOutput());
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY2(out.contains(QStringLiteral("kára %1, kolo 2: v archivu 0:59.999").arg(kart)), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("2 závodů porovnáno, 1 se liší")));

    // Without --compare it prints the laps.
    tool.start(QStringLiteral(LAPORA_REPLAY), { path });
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    out = QString::fromUtf8(tool.readAllStandardOutput());
    QVERIFY(out.contains(QStringLiteral("Závod ") + m_raceIds[0]));
    QVERIFY(out.contains(QStringLiteral("kára %1 (").arg(kart)));
}

void CoreJournalTest::recomputeWithALargerMinimumLap()
{
    const QList<JournalRecord> records = journal();
    JournalReplay::Options options;
    options.onlyRaceId = m_raceIds[0];
    constexpr int kMinimumSeconds = 24;
    options.adjustTrack = [&](const QString &raceId, TrackSettings &track) {
        if (raceId == m_raceIds[0])
            track.ed_spodni_limit_kola = kMinimumSeconds;
    };
    const JournalReplay::Outcome outcome = JournalReplay::run(records, options);
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    QCOMPARE(outcome.races.size(), 1);
    const JournalReplay::Race &race = outcome.races.first();
    QVERIFY(race.stored);
    RaceArchive::StoredRace stored;
    QVERIFY(m_core->store().archive().loadRace(
        race.raceId, m_core->store().archive().monthTableHolding(race.raceId), &stored));
    int dropped = 0, kept = 0;
    for (int kart = 1; kart <= RaceData::kMaxKart; ++kart) {
        const QList<Ms> before = storedLaps(race.raceId, kart);
        QList<Ms> expected;
        for (const Ms lap : before)
            if (lap > kMinimumSeconds * kMsPerSecond)
                expected.append(lap);
        dropped += int(before.size() - expected.size());
        kept += int(expected.size());
        QList<Ms> after;
        for (qsizetype lap = 1; lap < race.result.laps.size(); ++lap)
            if (const Ms t = race.result.laps.at(lap).value(kart - 1))
                after.append(t);
        QCOMPARE(after, expected);
        // The zero lap stays as it was.
        QCOMPARE(race.result.laps.value(0).value(kart - 1), stored.laps.value(0).value(kart - 1));
    }
    // Laps of 22.5–25.5 s: some fall under 24 s, most stay.
    QVERIFY(dropped > 0);
    QVERIFY(kept > dropped);
}

void CoreJournalTest::recomputedRaceStoredAsANewRevision()
{
    RaceArchive &archive = m_core->store().archive();
    const QString raceId = m_raceIds[0];
    RaceArchive::StoredRace before;
    QVERIFY(archive.loadRace(raceId, archive.monthTableHolding(raceId), &before));

    // The same settings: nothing differs, so there is nothing to store.
    RaceRecompute::Plan same = RaceRecompute::recompute(Paths::journal(), archive, raceId, [](TrackSettings &) {});
    QVERIFY2(same.ok(), qPrintable(same.error));
    QVERIFY2(same.differences.isEmpty(), qPrintable(same.differences.join(u'\n')));
    QCOMPARE(same.trackAtStart.ed_spodni_limit_kola, 10);
    QVERIFY(same.trackAtStart.ch_kola_limit_ignore);

    const RaceRecompute::Plan plan = RaceRecompute::recompute(
        Paths::journal(), archive, raceId, [](TrackSettings &track) { track.ed_spodni_limit_kola = 24; });
    QVERIFY2(plan.ok(), qPrintable(plan.error));
    QVERIFY(!plan.differences.isEmpty());
    QCOMPARE(RaceRecompute::reason(plan), QStringLiteral("Přepočet z deníku: minimální čas kola 24 s (bylo 10 s)"));
    QString why;
    QVERIFY2(RaceRecompute::store(archive, plan, &why), qPrintable(why));

    // The archive now holds the recomputed laps; the earlier race is its first revision.
    QVERIFY(JournalReplay::compare(plan.recomputed, archive).isEmpty());
    RaceArchive::StoredRace after;
    QVERIFY(archive.loadRace(raceId, archive.monthTableHolding(raceId), &after));
    QCOMPARE(after.driverNames, before.driverNames);
    QCOMPARE(after.raceNumber, before.raceNumber);
    QVERIFY(after.laps.size() < before.laps.size());
    const QList<RaceRevisions::Revision> revisions = RaceRevisions::of(archive.database(), raceId);
    QCOMPARE(revisions.size(), 1);
    QCOMPARE(revisions[0].revision, 1);
    QCOMPARE(revisions[0].reason, RaceRecompute::reason(plan));
    QCOMPARE(revisions[0].race.laps, before.laps);
    QCOMPARE(revisions[0].race.driverNames, before.driverNames);
    // The recompute is in the audit trail, and the lap corrected by hand is still the one the
    // prints mark.
    const QList<AuditEntry> audit = AuditTrail::forRace(archive.database().database(), raceId);
    QVERIFY(!audit.isEmpty());
    QCOMPARE(audit.first().kind, AuditKind::lapEdit);
    qsizetype recomputed = -1;
    for (qsizetype i = 0; i < audit.size(); ++i)
        if (audit[i].kind == AuditKind::raceRecompute)
            recomputed = i;
    QVERIFY(recomputed > 0);
    QCOMPARE(audit.value(recomputed + 1).kind, AuditKind::lapEdit);
    QCOMPARE(audit.value(recomputed + 1).kart, m_correctedKart);
    const ManualLaps marked = AuditTrail::changedLaps(archive.database().database(), raceId);
    QCOMPARE(marked.size(), 1);
    QVERIFY(marked.contains(m_correctedKart, 1));

    // Computed again with the settings of the start: the race of the start comes back, as the
    // second revision is kept.
    const RaceRecompute::Plan back
        = RaceRecompute::recompute(Paths::journal(), archive, raceId, [](TrackSettings &) {});
    QVERIFY(!back.differences.isEmpty());
    QVERIFY(RaceRecompute::store(archive, back, &why));
    RaceArchive::StoredRace restored;
    QVERIFY(archive.loadRace(raceId, archive.monthTableHolding(raceId), &restored));
    QCOMPARE(restored.laps, before.laps);
    QCOMPARE(RaceRevisions::of(archive.database(), raceId).size(), 2);
}

void CoreJournalTest::aJournalFromTheMiddleOfARace()
{
    // The records from the 40th pass on: race 1 began before them.
    const QList<JournalRecord> all = journal();
    qsizetype from = 0;
    for (int events = 0; from < all.size() && events < 40; ++from)
        events += all[from].type == JournalRecord::Type::Event;
    const JournalReplay::Outcome outcome = JournalReplay::run(all.mid(from));
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    // A race the replay starts on a pass of race 1 is none of the program's races: it gets no
    // key of theirs, and the replay says so.
    for (const JournalReplay::Race &race : outcome.races)
        QVERIFY2(race.raceId != m_raceIds[0] || !race.stored, qPrintable(race.raceId));
    QVERIFY2(!outcome.notes.filter(QStringLiteral("který v deníku nezačal")).isEmpty()
            || !outcome.notes.filter(QStringLiteral("v přehrání nezačal")).isEmpty(),
        qPrintable(outcome.notes.join(u'\n')));
}

QTEST_GUILESS_MAIN(CoreJournalTest)
#include "tst_core_journal.moc"
