/*
 * Checks that a race cut off by shutting the core down, and then restored from its backup after
 * some clock time has passed, is finished and archived, and that replaying every journal file
 * gives that archived race. start() builds a core with a five-kart simulator and a three-minute
 * race with backup on, then starts the race. The test runs the manual clock in one-second steps
 * through TrackRun until the chosen moment, destroys the core, advances the clock by the down time
 * and calls start() again. The journal records of both runs are gathered in file-name order and
 * replayed.
 */
#include "app/core/laporacore.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "journal/journalreplay.h"
#include "race/raceengine.h"
#include "ramp/ramplink.h"
#include "settings/trackmanager.h"
#include "store/storemodule.h"
#include "support/singlerampsetup.h"
#include "support/trackrun.h"

#include <QDir>
#include <QTest>

#include <memory>

using namespace lapora;

// The program ends in the middle of a race, or in its cool-down, and starts again: it restores
// the race from its backup and finishes it. The journal holds both runs, and its replay must give
// the stored race exactly.
class CoreJournalRestartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void replayAcrossARestart_data();
    void replayAcrossARestart();

private:
    void start();
    void run(Ms ms) { m_track.run(*m_core, *m_setup.clock, ms); }

    SingleRampSetup m_setup;
    std::unique_ptr<LaporaCore> m_core;
    TrackRun m_track;
};

void CoreJournalRestartTest::init()
{
    // Written before any core exists, so each core made by start() reads Ch_autostart as on.
    m_setup.prepare([](IniFile &program) { program.writeBool("Global", "Ch_autostart", true); });
    // A fresh TrackRun for each data row, so no state carries over from the row before.
    m_track = TrackRun();
}

void CoreJournalRestartTest::cleanup()
{
    m_core.reset();
    m_setup.release();
}

void CoreJournalRestartTest::start()
{
    LaporaCore::Options options = SingleRampSetup::options();
    options.simulator->karts = 5;
    options.simulator->lapTimeMs = 20000;
    options.simulator->spreadMs = 1500;
    options.simulator->startGapMs = 700;
    m_core = std::make_unique<LaporaCore>(options);
    // The second start() writes the same values again, so the restored race runs with the settings
    // of the first run.
    TrackSettings &track = m_core->tracks().current();
    track.hodiny = 0;
    track.minuty = 3;
    track.sekundy = 0;
    track.Ed_Prodleva = 15;
    track.ch_run_backup = true;
    // Saved before startRacePath so the race is started with these settings.
    m_core->tracks().saveCurrent();
    m_core->startRacePath();
}

void CoreJournalRestartTest::replayAcrossARestart_data()
{
    QTest::addColumn<int>("stopAfterSeconds"); // after the race's start
    QTest::addColumn<int>("downSeconds"); // the program is not running
    QTest::newRow("in the race") << 70 << 20;
    // 187 s lies past the three minutes set in start(); the down time decides whether the restart
    // comes back within the cool-down or after it.
    QTest::newRow("in the cool-down") << 187 << 5;
    QTest::newRow("in the cool-down, back after it") << 187 << 40;
}

void CoreJournalRestartTest::replayAcrossARestart()
{
    QFETCH(int, stopAfterSeconds);
    QFETCH(int, downSeconds);
    start();
    // Waits at most 60 simulated seconds for the race to begin.
    for (int i = 0; i < 60 && !m_core->engine().state().RaceRunning; ++i)
        run(1000);
    QVERIFY(m_core->engine().state().RaceRunning);
    const QString raceId = m_core->engine().state().RaceId;
    const DateTimeMs startTime = m_core->engine().state().StartTime;
    // The time left is measured from the race's StartTime, not from now, so the seconds already
    // spent waiting are subtracted.
    run(startTime + stopAfterSeconds * kMsPerSecond - Clock::now());
    // RaceRunning holds through the cool-down as well, so the cool-down rows also pass here.
    QVERIFY(m_core->engine().state().RaceRunning);

    // Destroying the core without stopping the race plays the program ending; only the manual
    // clock moves while it is down.
    m_core.reset();
    m_setup.clock->advance(downSeconds * kMsPerSecond);
    start();
    // The new core restores the same race as soon as it is built, before any clock step.
    QVERIFY(m_core->engine().state().RaceRunning);
    QCOMPARE(m_core->engine().state().RaceId, raceId);
    for (int i = 0; i < 300 && m_core->engine().state().RaceRunning; ++i)
        run(1000);
    QVERIFY(!m_core->engine().state().RaceRunning);
    RaceArchive &archive = m_core->store().archive();
    QVERIFY(archive.raceExists(raceId, archive.monthTableHolding(raceId)));

    QList<JournalRecord> records;
    // Files are sorted by name, so the records of both runs come in file order.
    for (const QString &name : QDir(Paths::journal()).entryList({ QStringLiteral("*.lpj") }, QDir::Files, QDir::Name))
        records += JournalFormat::readFile(QDir(Paths::journal()).filePath(name)).records;
    int opened = 0;
    for (const JournalRecord &r : std::as_const(records))
        opened += r.type == JournalRecord::Type::Opened;
    // Two Opened records, one for each core that opened the journal.
    QCOMPARE(opened, 2);
    const JournalReplay::Outcome outcome = JournalReplay::run(records);
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    QVERIFY2(outcome.notes.isEmpty(), qPrintable(outcome.notes.join(u'\n')));
    QCOMPARE(outcome.races.size(), 1);
    QVERIFY(outcome.races[0].stored);
    const QStringList differences = JournalReplay::compare(outcome.races[0], archive);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u'\n')));
}

QTEST_GUILESS_MAIN(CoreJournalRestartTest)
#include "tst_core_journalrestart.moc"
