#include "app/laporaapp.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "common/notices.h"
#include "common/paths.h"
#include "common/timetext.h"
#include "display/headergridmodel.h"
#include "display/lapchartmodel.h"
#include "display/passlistmodel.h"
#include "display/ui/noticesstrip.h"
#include "display/ui/tf_hlavni.h"
#include "race/raceengine.h"
#include "ramp/ramplink.h"
#include "ramp/ui/hardwarepage.h"
#include "settings/trackmanager.h"
#include "settings/ui/settingswindow.h"
#include "sim/simulatedadapter.h"
#include "store/racearchive.h"
#include "store/runbackup.h"
#include "store/storemodule.h"
#include "support/app/appfixture.h"
#include "support/scriptedprompt.h"

#include "common/ui/drivernamesdialog.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace lapora;

// Passes from the simulated ramps travel through the real frames, the parser and pass
// processing into the main window: lap chart cells, header rows and pass lists.
class LivePassesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void passesFillTheLapChartAndLists();
    void backupFailureIsANoticeAndPassesGoOn();
    void restartRestoresTheRunningRace();
    void restartAfterThePlannedEndFinishesTheRace_data();
    void restartAfterThePlannedEndFinishesTheRace();
    void driverNamesOfTheRunningRace();
    void settingsDuringARace();

private:
    void pass(int kart, int charge = 8);
    int column(int kart) const;

    AppFixture m_f;
};

void LivePassesTest::init()
{
    m_f.prepare([](IniFile &program) { program.writeBool("Global", "Ch_autostart", true); });
    IniFile track(Paths::trackIni());
    const QString name = QStringLiteral("Výchozí");
    track.writeInt(name, "kola", 30);
    track.writeBool(name, "ch_kola_limit_ignore", true);
    track.writeInt(name, "ed_spodni_limit_kola", 15);
    track.writeBool(name, "ch_defince_priorita", true);
    track.writeString(name, "value3", QStringLiteral("Dvořák, Petr")); // written by an older version
    track.writeString(name, "value5", QStringLiteral("Žaneta Nováková"));
    track.writeBool(name, "ch_run_backup", true);
    QVERIFY(track.save());
    m_f.startApp();
}

void LivePassesTest::cleanup()
{
    m_f.stop();
}

void LivePassesTest::pass(int kart, int charge)
{
    m_f.sim->simulator().addPass(1, kart, Clock::now(), charge);
}

int LivePassesTest::column(int kart) const
{
    return int(m_f.app->mainWindow().lapChart().shownKarts().indexOf(kart)) + 1;
}

void LivePassesTest::passesFillTheLapChartAndLists()
{
    TF_Hlavni &w = m_f.app->mainWindow();
    m_f.run(2000);
    QVERIFY(m_f.app->rampLink().portOpen());
    QVERIFY(m_f.sim->simulator().ramp(1).clockSet);
    QCOMPARE(w.statusPanelText(2), QStringLiteral("Rampa1 OK"));

    // Kart 5 starts the race from the start ramp. The race starts when the pass is handled,
    // a little after the kart crossed the line.
    const DateTimeMs firstPass = Clock::now();
    pass(5, 9);
    m_f.run(500);
    QVERIFY(m_f.app->engine().state().RaceRunning);
    const DateTimeMs start = m_f.app->engine().state().StartTime;
    QCOMPARE(w.findChild<QLabel *>("Panel1")->text(), QStringLiteral("Běží závod číslo: 1"));

    m_f.clock->set(start + 3000);
    pass(9, 5);
    // A burst of zero passes in one reply.
    for (int kart : { 11, 12, 13, 14 })
        pass(kart, 2);
    m_f.run(500);
    m_f.clock->set(firstPass + 41250);
    pass(5, 9);
    m_f.run(300);
    m_f.clock->set(start + 41450);
    pass(9, 5); // 38.45 s after its zero pass
    m_f.run(300);
    m_f.clock->set(start + 52000);
    pass(9, 5); // 10.55 s: below the minimum lap, ignored
    m_f.run(300);
    m_f.clock->set(start + 92000);
    pass(9, 5); // 40 s after the ignored pass
    m_f.run(300);

    LapChartModel &chart = w.lapChart();
    QCOMPARE(chart.shownKarts(), QList<int>({ 5, 9, 11, 12, 13, 14 }));
    QCOMPARE(chart.rowCount(), 3); // zero laps + 2 laps
    QCOMPARE(chart.headerData(column(5), Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("5"));
    QCOMPARE(chart.cellText(0, 0), QStringLiteral("0"));
    QCOMPARE(chart.cellText(0, column(5)), QStringLiteral("00:00.000"));
    QCOMPARE(chart.cellText(1, column(5)), QStringLiteral("00:41.250"));
    QCOMPARE(chart.cellText(2, column(5)), QString());
    QCOMPARE(chart.cellText(0, column(9)), QStringLiteral("00:03.000"));
    QCOMPARE(chart.cellText(1, column(9)), QStringLiteral("00:38.450"));
    QCOMPARE(chart.cellText(2, column(9)), QStringLiteral("00:40.000"));
    QCOMPARE(chart.cellText(0, column(12)), QStringLiteral("00:03.000"));

    HeaderGridModel &header = w.headerGrid();
    QCOMPARE(header.cellText(HeaderGridModel::Names, column(5)), QStringLiteral("Žaneta N")); // 8 characters
    QCOMPARE(header.cellText(HeaderGridModel::Accu, column(5)), QStringLiteral("90%"));
    QCOMPARE(header.cellText(HeaderGridModel::Accu, column(11)), QStringLiteral("20%"));
    QCOMPARE(header.data(header.index(HeaderGridModel::Accu, column(11)), Qt::ForegroundRole).value<QBrush>().color(),
        QColor(Qt::red));
    QCOMPARE(header.cellText(HeaderGridModel::Laps, column(9)), QStringLiteral("2"));
    QCOMPARE(header.cellText(HeaderGridModel::Laps, column(14)), QStringLiteral("0"));

    PassListModel &received = w.receivedPasses();
    QCOMPARE(received.rowCount(), 9); // 6 zero passes + 3 laps
    QCOMPARE(received.data(received.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("5"));
    QCOMPARE(received.data(received.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("00:00.000"));
    QCOMPARE(received.data(received.index(8, 1), Qt::DisplayRole).toString(), QStringLiteral("00:40.000"));
    PassListModel &ignored = w.ignoredPasses();
    QCOMPARE(ignored.rowCount(), 1);
    QCOMPARE(ignored.data(ignored.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("00:10.550"));
    QCOMPARE(ignored.data(ignored.index(0, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    QCOMPARE(w.findChild<QLabel *>("l_ignorovano")->text(), QStringLiteral("1"));

    // The grid views show the models.
    auto *grid = w.findChild<QTableView *>("RxDynGrid");
    QCOMPARE(grid->model()->rowCount(), 3);
    const int narrow = grid->columnWidth(1);
    QVERIFY(narrow >= 52);

    // "10 nových": the last-ten mode, wider columns, lap numbers in the cells.
    for (QRadioButton *r : w.findChildren<QRadioButton *>())
        if (r->text() == QStringLiteral("10 nových"))
            QTest::mouseClick(r, Qt::LeftButton);
    QCOMPARE(chart.mode(), LapChartModel::Mode::LastTen);
    QCOMPARE(chart.cellText(0, column(5)), QStringLiteral("0K 00:00.000"));
    QCOMPARE(chart.cellText(2, column(9)), QStringLiteral("2K 00:40.000"));
    QVERIFY(grid->columnWidth(1) >= narrow + 20);
    QCOMPARE(m_f.app->tracks().current().ra_OnScreen_show_values, 1);
}

void LivePassesTest::backupFailureIsANoticeAndPassesGoOn()
{
    TF_Hlavni &w = m_f.app->mainWindow();
    NoticesStrip &strip = w.noticesStrip();
    m_f.run(2000);
    QVERIFY(strip.isHidden());
    pass(5);
    m_f.run(500);
    QVERIFY(m_f.app->engine().state().RaceRunning);
    const DateTimeMs start = m_f.app->engine().state().StartTime;
    m_f.clock->set(start + 3000);
    pass(9);
    m_f.run(500);

    // The backup database stops taking writes in the middle of the race.
    QVERIFY(m_f.app->store().backup().database().exec(QStringLiteral("PRAGMA query_only = ON")));
    m_f.clock->set(start + 40000);
    pass(9);
    m_f.run(500);
    QCOMPARE(m_f.app->notices().count(), 1);
    const Notices::Entry notice = m_f.app->notices().entries().first();
    QCOMPARE(notice.caption, QStringLiteral("Záloha závodu"));
    QVERIFY2(notice.text.startsWith(QStringLiteral("Záloha závodu selhala: ")), qPrintable(notice.text));
    QVERIFY(!strip.isHidden());
    QVERIFY2(strip.headline().startsWith(QStringLiteral("Upozornění: 1 ") + TimeText::longTime(timeOfDay(notice.time))),
        qPrintable(strip.headline()));

    // The notice waits; the passes that follow are counted and shown at once.
    for (Ms at : { 45000, 80000, 85000, 120000 }) {
        m_f.clock->set(start + at);
        pass(at % 10000 == 0 ? 9 : 5);
        m_f.run(300);
    }
    LapChartModel &chart = w.lapChart();
    QCOMPARE(chart.cellText(2, column(9)), QStringLiteral("00:40.000"));
    QCOMPARE(chart.cellText(3, column(9)), QStringLiteral("00:40.000"));
    QCOMPARE(chart.cellText(2, column(5)), QStringLiteral("00:40.000"));
    QCOMPARE(w.headerGrid().cellText(HeaderGridModel::Laps, column(9)), QStringLiteral("3"));
    QCOMPARE(m_f.app->notices().count(), 1); // once per failure, not once per pass
    QVERIFY(m_f.prompt->asked.isEmpty());

    // The operator acknowledges it: the band goes, the status line still tells the failure.
    auto *acknowledge = strip.findChild<QPushButton *>(QStringLiteral("NoticesAcknowledge"));
    QVERIFY(acknowledge);
    QTest::mouseClick(acknowledge, Qt::LeftButton);
    QVERIFY(m_f.app->notices().isEmpty());
    QVERIFY(strip.isHidden());
    QVERIFY(m_f.app->engine().display().alarmText.startsWith(QStringLiteral("Záloha závodu selhala")));
}

void LivePassesTest::restartRestoresTheRunningRace()
{
    m_f.run(2000);
    const DateTimeMs firstPass = Clock::now();
    pass(5);
    m_f.run(500);
    const RaceState before = m_f.app->engine().state();
    QVERIFY(before.RaceRunning);
    m_f.clock->set(before.StartTime + 4000);
    pass(9);
    m_f.run(300);
    m_f.clock->set(firstPass + 42000);
    pass(5);
    m_f.run(300);
    m_f.clock->set(before.StartTime + 50000);
    pass(9); // 46 s
    m_f.run(300);
    QCOMPARE(m_f.app->mainWindow().receivedPasses().rowCount(), 4);

    // The program goes down without ending the race, and starts again a minute later.
    m_f.app.reset();
    m_f.clock->advance(60000);
    m_f.startApp();

    TF_Hlavni &w = m_f.app->mainWindow();
    const RaceState &after = m_f.app->engine().state();
    QVERIFY(after.RaceRunning);
    QVERIFY(m_f.app->engine().restoredRace());
    QCOMPARE(after.RaceId, before.RaceId);
    QCOMPARE(after.StartTime, before.StartTime);
    QCOMPARE(after.PlannedEnd, before.PlannedEnd);
    QCOMPARE(after.AutostartKart, 5);
    auto *panel = w.findChild<QLabel *>("Panel1");
    QCOMPARE(panel->text(), QStringLiteral("Obnovený Běžící závod číslo: 1"));
    QCOMPARE(panel->palette().color(QPalette::Window), QColor(0x80, 0x00, 0x00));
    QCOMPARE(w.statusPanelText(6), QStringLiteral("Obnovený Běžící závod číslo: 1    (") + before.RaceId + u')');

    LapChartModel &chart = w.lapChart();
    QCOMPARE(chart.cellText(0, column(5)), QStringLiteral("00:00.000"));
    QCOMPARE(chart.cellText(1, column(5)), QStringLiteral("00:42.000"));
    QCOMPARE(chart.cellText(0, column(9)), QStringLiteral("00:04.000"));
    QCOMPARE(chart.cellText(1, column(9)), QStringLiteral("00:46.000"));

    // Restored rows: a leading space and red; a new pass is black.
    PassListModel &received = w.receivedPasses();
    QCOMPARE(received.rowCount(), 4);
    QCOMPARE(received.data(received.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral(" 5"));
    QCOMPARE(received.data(received.index(0, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    m_f.run(2000);
    m_f.clock->set(before.StartTime + 50000 + 70000);
    pass(9); // measured from its last pass before the restart
    m_f.run(300);
    QCOMPARE(chart.cellText(2, column(9)), QStringLiteral("01:10.000"));
    QCOMPARE(received.rowCount(), 5);
    QCOMPARE(received.data(received.index(4, 0), Qt::DisplayRole).toString(), QStringLiteral("9"));
    QVERIFY(!received.data(received.index(4, 0), Qt::ForegroundRole).isValid());
}

void LivePassesTest::restartAfterThePlannedEndFinishesTheRace_data()
{
    QTest::addColumn<bool>("killedInCoolDown");
    QTest::newRow("killed in the cool-down") << true;
    QTest::newRow("killed before the planned end") << false;
}

// The program dies in the cool-down (or just before the planned end) and is back after the
// cool-down would have ended: the race is finished with the pass the ramp still held of its
// time, stored, and reported; a pass of after its time waits and starts race 2.
void LivePassesTest::restartAfterThePlannedEndFinishesTheRace()
{
    QFETCH(bool, killedInCoolDown);
    {
        IniFile track(Paths::trackIni());
        QVERIFY(track.load());
        track.writeInt(QStringLiteral("Výchozí"), "Ed_Prodleva", 40);
        QVERIFY(track.save());
    }
    m_f.app.reset();
    m_f.startApp();
    m_f.run(2000);
    pass(5);
    m_f.run(500);
    const RaceState before = m_f.app->engine().state();
    QVERIFY(before.RaceRunning);
    m_f.clock->set(before.StartTime + 4000);
    pass(9);
    m_f.run(300);
    if (killedInCoolDown) {
        m_f.clock->set(before.PlannedEnd + 1000);
        m_f.app->engine().onAlarmCheck();
        QVERIFY(m_f.app->engine().coolDownRunning());
    }
    m_f.app.reset();
    m_f.clock->set(before.PlannedEnd + 60000);
    m_f.startApp();
    QVERIFY(m_f.app->engine().state().RaceRunning);
    QCOMPARE(m_f.app->engine().state().RaceId, before.RaceId);
    m_f.run(2000);
    // The ramp still held kart 9's pass of 20 s after the planned end; kart 7 passes now.
    m_f.sim->simulator().addPass(1, 9, before.PlannedEnd + 20000);
    m_f.run(500);
    pass(7);
    m_f.run(500);
    QCOMPARE(m_f.app->engine().state().RaceId, before.RaceId);
    QCOMPARE(m_f.app->engine().data().PassCount[9], 2);
    QCOMPARE(m_f.app->engine().data().PassCount[7], 0);
    // The short cool-down of a finished race (its timer's handler, one call a second).
    for (int i = 0; i < RaceEngine::kFinishSeconds; ++i) {
        m_f.clock->advance(1000);
        m_f.app->engine().onCoolDownTick();
    }
    m_f.run(300);

    RaceArchive::StoredRace stored;
    RaceArchive &archive = m_f.app->store().archive();
    QVERIFY(archive.loadRace(before.RaceId, archive.monthTableHolding(before.RaceId), &stored));
    QCOMPARE(stored.laps.size(), 2);
    QCOMPARE(stored.laps[1][9 - 1], before.PlannedEnd + 20000 - (before.StartTime + 4000));
    // Kart 7's pass waited for the store and was then handled as any pass after a race: within
    // the protective pause it starts nothing. Race 1's number stays its own.
    QCOMPARE(m_f.app->engine().phase(), RacePhase::AutostartPause);
    QCOMPARE(m_f.app->engine().state().RaceId, before.RaceId);
    QCOMPARE(m_f.app->mainWindow().statusPanelText(6),
        QStringLiteral("Závod číslo 1 byl přerušen a byl uložen po spuštění    (") + before.RaceId + u')');
}

void LivePassesTest::driverNamesOfTheRunningRace()
{
    m_f.run(2000);
    pass(5);
    pass(7);
    m_f.run(500);
    TF_Hlavni &w = m_f.app->mainWindow();
    // The dialog opens for kart 7; a name equal to another kart's is refused, a new one kept.
    QTimer::singleShot(0, this, [] {
        auto *dialog = qobject_cast<DriverNamesDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QTableWidget *table = dialog->table();
        QCOMPARE(table->currentRow(), 6);
        table->item(6, 1)->setText(QStringLiteral("Žaneta Nováková")); // kart 5 has this name
        table->item(7, 1)->setText(QStringLiteral("  O'Neill \"Rychlík\"  "));
        table->item(9, 1)->setText(QStringLiteral("Novák, Jan")); // refused: kart 10 keeps no name
        dialog->findChild<QPushButton *>("saveButton")->click();
    });
    w.editDriverNames(7);
    QCOMPARE(m_f.prompt->texts().filter(QStringLiteral("Nelze zadat dvě stejné jména!")).size(), 1);
    QCOMPARE(m_f.prompt->captions().filter(QStringLiteral("Neplatné jméno jezdce")).size(), 1);
    QCOMPARE(m_f.app->engine().data().DriverName[7], QString());
    QCOMPARE(m_f.app->engine().data().DriverName[8], QStringLiteral("O'Neill \"Rychlík\""));
    QCOMPARE(m_f.app->engine().data().DriverName[10], QString());
    QCOMPARE(m_f.app->engine().data().DriverName[5], QStringLiteral("Žaneta Nováková"));
    QCOMPARE(m_f.app->engine().data().DriverName[3], QStringLiteral("Dvořák Petr"));

    // The backup keeps them, each on its own kart: a restart brings them back.
    m_f.app.reset();
    m_f.clock->advance(5000);
    m_f.startApp();
    QCOMPARE(m_f.app->engine().data().DriverName[3], QStringLiteral("Dvořák Petr"));
    QCOMPARE(m_f.app->engine().data().DriverName[4], QString());
    QCOMPARE(m_f.app->engine().data().DriverName[5], QStringLiteral("Žaneta Nováková"));
    QCOMPARE(m_f.app->engine().data().DriverName[8], QStringLiteral("O'Neill \"Rychlík\""));
}

void LivePassesTest::settingsDuringARace()
{
    TF_Hlavni &w = m_f.app->mainWindow();
    m_f.run(2000);
    const DateTimeMs firstPass = Clock::now();
    pass(5);
    m_f.run(500);
    QVERIFY(m_f.app->engine().state().RaceRunning);
    const auto panelShown = [&w](const QString &text) {
        for (QLabel *label : w.findChildren<QLabel *>())
            if (label->text() == text)
                return label->isVisibleTo(&w);
        return false;
    };
    QVERIFY(!panelShown(QStringLiteral("Rampa2 Err")));

    // The operator opens the settings (on "Hardware", as a race runs), switches ramp 2 on and
    // leaves a raised minimum lap on the hidden track page; OK.
    bool done = false;
    QTimer::singleShot(0, this, [&done] {
        auto *window = qobject_cast<SettingsWindow *>(QApplication::activeModalWidget());
        QVERIFY(window);
        QCOMPARE(window->currentPage(), SettingsWindow::Page::Hardware);
        window->findChild<QSpinBox *>("ed_spodni_limit_kola")->setValue(45);
        window->findChild<HardwarePage *>()->spaceOnRampCell(1, HardwarePage::RampAktivni);
        for (QPushButton *b : window->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("&OK"))
                b->click();
        done = true;
    });
    w.openSettings(int(SettingsWindow::Page::Tracks));
    QVERIFY(done);

    // The hardware went to the link, its file and the status bar.
    QVERIFY(m_f.app->rampLink().hardware().Rampa[1].Aktivni);
    QVERIFY(loadHardwareConfig(Paths::hwIni()).Rampa[1].Aktivni);
    QVERIFY(panelShown(QStringLiteral("Rampa2 Err")));
    // The race keeps its track: a 30 s lap is above its 15 s minimum and counts.
    QCOMPARE(m_f.app->tracks().current().ed_spodni_limit_kola, 15);
    m_f.clock->set(firstPass + 30000);
    pass(5);
    m_f.run(300);
    QCOMPARE(w.lapChart().cellText(1, column(5)), QStringLiteral("00:30.000"));
    QCOMPARE(w.ignoredPasses().rowCount(), 0);
}

QTEST_MAIN(LivePassesTest)
#include "tst_ui_livepasses.moc"
