#include "app/laporaapp.h"
#include "common/clock.h"
#include "common/drivername.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "definitions/definitionstore.h"
#include "definitions/ui/tfdefinice.h"
#include "display/ui/tf_hlavni.h"
#include "race/raceengine.h"
#include "ramp/ramplink.h"
#include "sim/simulatedadapter.h"
#include "sim/tracksimulator.h"
#include "statistics/statisticsrun.h"
#include "store/storemodule.h"
#include "store/tablenames.h"
#include "support/app/appfixture.h"
#include "support/scriptedprompt.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace lapora;

// The driver definitions window in the whole program, offscreen, with a manual clock, on the
// simulated track (ramp 1 measures laps and starts races): names are typed for a coming race,
// the karts drive and the races are stored.
class DefinitionsWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void definedNamesReachTheStoredRace();
    void kartBoxTakesOnlyKartNumbers_data();
    void kartBoxTakesOnlyKartNumbers();
    void f7FollowsItsSetting();

private:
    TFDefinice &window() { return *m_f.app->mainWindow().findChild<TFDefinice *>(); }
    // Opens the window as the operator does (F7) and runs `inside` while it is shown modally.
    void withWindow(const std::function<void(TFDefinice &)> &inside);
    // Karts pass ramp 1: the first pass starts the race; each kart drives its zero lap and one
    // lap of 30 s; STOP ends the race, which is stored.
    void runRace(const QList<int> &karts, const std::function<void()> &during = {});
    QList<DefinitionRow> definitions(int race);

    AppFixture m_f;
};

void DefinitionsWindowTest::init()
{
    m_f.prepare([](IniFile &program) {
        program.writeBool("Global", "Ch_autostart", true);
        program.writeInt("Global", "ed_autostart_minuty", 0);
        program.writeInt("Global", "ed_autostart_sekundy", 5);
    });

    m_f.startApp();
    m_f.run(2000);
    m_f.prompt->clear();
}

void DefinitionsWindowTest::cleanup()
{
    m_f.stop();
}

void DefinitionsWindowTest::withWindow(const std::function<void(TFDefinice &)> &inside)
{
    bool ran = false;
    QTimer::singleShot(0, this, [&] {
        TFDefinice &w = window();
        QVERIFY(w.isVisible());
        inside(w);
        ran = true;
        w.reject();
    });
    QTest::keyClick(&m_f.app->mainWindow(), Qt::Key_F7);
    QVERIFY(ran);
    QVERIFY(!window().isVisible());
}

void DefinitionsWindowTest::runRace(const QList<int> &karts, const std::function<void()> &during)
{
    RaceEngine &engine = m_f.app->engine();
    QVERIFY(!engine.state().RaceRunning);
    for (int kart : karts) {
        m_f.sim->simulator().addPass(1, kart, Clock::now(), 80);
        m_f.run(500);
    }
    QVERIFY(engine.state().RaceRunning);
    if (during)
        during();
    m_f.run(30000);
    for (int kart : karts) {
        m_f.sim->simulator().addPass(1, kart, Clock::now(), 80);
        m_f.run(500);
    }
    engine.stopButton();
    for (int i = 0; i < 120 && engine.state().RaceRunning; ++i) {
        m_f.clock->advance(1000);
        engine.onCoolDownTick();
    }
    QVERIFY(!engine.state().RaceRunning);
    // The protective pause before the next automatic start.
    for (int i = 0; i < 10; ++i) {
        m_f.clock->advance(1000);
        engine.onAutostartTick();
    }
    m_f.run(60000);
}

QList<DefinitionRow> DefinitionsWindowTest::definitions(int race)
{
    QList<DefinitionRow> rows;
    DefinitionStore store(m_f.app->store().archive().database());
    if (!store.loadRows(race, dateOnly(Clock::now()), &rows))
        qFatal("definitions could not be read");
    return rows;
}

void DefinitionsWindowTest::definedNamesReachTheStoredRace()
{
    const QString odd = QStringLiteral("O'Neil \"Bob\" 100%");
    withWindow([&](TFDefinice &w) {
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("PanelHlaska"))->text(),
            QStringLiteral("Neběží žádný závod.       Přístí závod číslo: 1"));
        QCOMPARE(w.raceItem(1)->text(), QStringLiteral("2"));
        w.raceItem(1)->click();
        QVERIFY(w.raceItem(1)->isChecked());
        // Kart 3 by its number, kart 7 by its quick button.
        QTest::keyClicks(w.kartBox(), QStringLiteral("3"));
        QTest::keyClick(w.kartBox(), Qt::Key_Return);
        QTest::keyClicks(w.nameBox(), odd);
        QTest::keyClick(w.nameBox(), Qt::Key_Return);
        QCOMPARE(w.kartBox()->text(), QString());
        QTest::mouseClick(w.quickButton(7), Qt::LeftButton);
        QCOMPARE(w.kartBox()->text(), QStringLiteral("7"));
        // A comma would move every later name of the stored race: refused, the text stays.
        w.nameBox()->insert(QStringLiteral("Novák, Jan"));
        QTest::keyClick(w.nameBox(), Qt::Key_Return);
        QCOMPARE(m_f.prompt->captions(), QStringList({ DriverName::refusalCaption() }));
        QCOMPARE(w.nameBox()->text(), QStringLiteral("Novák, Jan"));
        w.nameBox()->clear();
        w.nameBox()->insert(QStringLiteral("Novák Jan"));
        QTest::keyClick(w.nameBox(), Qt::Key_Return);
        QCOMPARE(w.grid()->model()->rowCount(), 2);
        QCOMPARE(w.grid()->model()->index(0, 1).data().toString(), odd);
    });
    QCOMPARE(definitions(2).size(), 2);

    runRace({ 3, 7 });
    QCOMPARE(m_f.app->engine().state().RaceNumber, 1);
    QCOMPARE(m_f.app->engine().data().DriverName[3], QString()); // race 1 has no definitions

    // Kart 9 starts race 2, which takes the names defined for it; meanwhile the window offers
    // the numbers from 3 on.
    QString raceId;
    runRace({ 9, 3, 7 }, [&] {
        raceId = m_f.app->engine().state().RaceId;
        QCOMPARE(m_f.app->engine().state().RaceNumber, 2);
        QCOMPARE(m_f.app->engine().data().DriverName[3], odd);
        QCOMPARE(m_f.app->engine().data().DriverName[7], QStringLiteral("Novák Jan"));
        withWindow([&](TFDefinice &w) {
            QCOMPARE(w.findChild<QLabel *>(QStringLiteral("PanelHlaska"))->text(),
                QStringLiteral("Beží závod číslo: 2       Přístí závod číslo: 3"));
            QCOMPARE(w.raceItem(0)->text(), QStringLiteral("3"));
        });
    });
    RaceArchive &archive = m_f.app->store().archive();
    RaceArchive::StoredRace stored;
    QVERIFY(archive.loadRace(raceId, TableNames::monthTableName(Clock::now()), &stored));
    QCOMPARE(stored.raceNumber, 2);
    const QStringList names = DriverName::namesFromText(stored.driverNames);
    QCOMPARE(names.at(2), odd);
    QCOMPARE(names.at(6), QStringLiteral("Novák Jan"));
    QCOMPARE(names.at(8), QString());

    // The daily statistics of that day count both races.
    StatisticsRun::Request request;
    request.type = StatisticType::DailyOperating;
    request.day = QDate(2026, 6, 20);
    StatisticsReport report;
    QString message;
    QVERIFY2(StatisticsRun::runAll(archive.database(), request, &report, &message), qPrintable(message));
    QCOMPARE(report.races, 2);
    QCOMPARE(report.karts.size(), 3);
    // Five zero laps and five laps; the karts that started a race have a zero lap of no time.
    QCOMPARE(report.totalLaps(), 8);
}

void DefinitionsWindowTest::kartBoxTakesOnlyKartNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");
    QTest::newRow("a number") << "42"
                              << "42";
    QTest::newRow("letters swallowed") << "4a2"
                                       << "42";
    QTest::newRow("0 then a digit empties the box") << "05"
                                                    << "";
    QTest::newRow("00 then a digit") << "007"
                                     << "7";
    QTest::newRow("at most two digits") << "123"
                                        << "12";
}

void DefinitionsWindowTest::kartBoxTakesOnlyKartNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QString, box);
    withWindow([&](TFDefinice &w) {
        QTest::keyClicks(w.kartBox(), typed);
        QCOMPARE(w.kartBox()->text(), box);
    });
}

void DefinitionsWindowTest::f7FollowsItsSetting()
{
    ProgramSettings withoutKey = m_f.app->settings();
    withoutKey.ch_klavesy7 = false;
    m_f.app->programSettings().update(withoutKey);
    QTest::keyClick(&m_f.app->mainWindow(), Qt::Key_F7);
    QVERIFY(!window().isVisible());
    // The menu command opens it whatever the key setting.
    bool shown = false;
    QTimer::singleShot(0, this, [&] {
        shown = window().isVisible();
        window().reject();
    });
    m_f.app->mainWindow().command(QStringLiteral("ActDefinice"))->trigger();
    QVERIFY(shown);
}

QTEST_MAIN(DefinitionsWindowTest)
#include "tst_ui_definitions.moc"
