#include "app/core/laporacore.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "monitors/htmlmonitors.h"
#include "race/raceengine.h"
#include "ramp/ramplink.h"
#include "sim/simulatedadapter.h"
#include "store/racearchive.h"
#include "store/storemodule.h"
#include "support/scriptedprompt.h"
#include "support/singlerampsetup.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace lapora;

// The core times and stores a whole race without a single window: this executable links no
// widgets and runs on a QCoreApplication. Passes from the simulated ramp go through the link,
// the pass processing and the engine to the monitor pages; STOP, the cool-down and the store
// end the race in the archive.
class CoreWithoutWindowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void racesAreTimedAndStored();

private:
    void run(Ms ms);
    void pass(int kart) { m_sim->simulator().addPass(1, kart, Clock::now(), 8); }

    SingleRampSetup m_setup;
    std::unique_ptr<LaporaCore> m_core;
    SimulatedAdapter *m_sim = nullptr;
};

void CoreWithoutWindowsTest::init()
{
    m_setup.prepare([](IniFile &program) { program.writeBool("Global", "Ch_autostart", true); });
    m_core = std::make_unique<LaporaCore>(SingleRampSetup::options());
    // Monitor 1's page is written while its monitor is on (its window is the console's).
    m_core->htmlMonitors().setActive(1, true);
    m_core->startRacePath();
    m_sim = static_cast<SimulatedAdapter *>(m_core->rampLink().adapter());
    QVERIFY(m_sim);
}

void CoreWithoutWindowsTest::cleanup()
{
    m_core.reset();
    m_sim = nullptr;
    m_setup.release();
}

void CoreWithoutWindowsTest::run(Ms ms)
{
    for (Ms t = 0; t < ms; t += 10) {
        m_setup.clock->advance(10);
        m_core->rampLink().runDueTimers();
    }
}

void CoreWithoutWindowsTest::racesAreTimedAndStored()
{
    QVERIFY(!qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
    RaceEngine &engine = m_core->engine();
    run(2000);
    QVERIFY(m_core->rampLink().portOpen());

    // Kart 5 starts the race from the start ramp; kart 9 crosses 3 s later.
    pass(5);
    run(500);
    QVERIFY(engine.state().RaceRunning);
    const DateTimeMs start = engine.state().StartTime;
    const QString raceId = engine.state().RaceId;
    m_setup.clock->set(start + 3000);
    pass(9);
    run(500);
    m_setup.clock->set(start + 41000);
    pass(9);
    run(500);
    QCOMPARE(engine.data().PassCount[9], 2);
    QCOMPARE(engine.data().lap(1, 9), 38000);

    // Monitor 1's page follows the passes.
    QFile page(m_core->htmlMonitors().pagePath(1));
    QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
    // Its first row: position 1, kart 9, no name, one lap, last and best lap 38 s.
    const QString text = QString::fromUtf8(page.readAll());
    QStringList cells;
    static const QRegularExpression cell(QStringLiteral("<span[^>]*>([^<]*)</span>"));
    for (const QRegularExpressionMatch &m : cell.globalMatch(text))
        cells.append(m.captured(1));
    const QStringList row { QStringLiteral("1"), QStringLiteral("9"), QString(), QStringLiteral("1"),
        QStringLiteral("0:38.00"), QStringLiteral("0:38.00") };
    const qsizetype at = cells.indexOf(QStringLiteral("Ztráta")) + 1;
    QVERIFY2(at > 0 && cells.mid(at, row.size()) == row, qPrintable(cells.join(u'|')));

    // STOP, the cool-down (its timer's handler, one call a second), then the store.
    engine.stopButton();
    for (int i = 0; i < 60 && engine.state().RaceRunning; ++i) {
        m_setup.clock->advance(1000);
        engine.onCoolDownTick();
    }
    QVERIFY(!engine.state().RaceRunning);
    run(300);
    RaceArchive &archive = m_core->store().archive();
    RaceArchive::StoredRace stored;
    QVERIFY(archive.loadRace(raceId, archive.monthTableHolding(raceId), &stored));
    QCOMPARE(stored.laps.size(), 2);
    QCOMPARE(stored.laps[1][9 - 1], 38000);
    // Nothing on the way asked the operator anything.
    QVERIFY2(m_setup.prompt->texts().isEmpty(), qPrintable(m_setup.prompt->texts().join(u'\n')));
}

QTEST_GUILESS_MAIN(CoreWithoutWindowsTest)
#include "tst_core_withoutwindows.moc"
