/*
 * Runs the whole program offscreen through its main window, one fresh temporary data root, manual
 * clock and scripted prompt per test, with the prompt's recorded captions and texts checked
 * afterwards. Each test first writes whatever ini files it needs, then builds LaporaApp and calls
 * start, so the files are read at startup. Races are driven by clicking widgets found by object
 * name and by calling the engine's timer handlers directly after moving the clock, so displays
 * change only at those calls. The checks read label texts, status panels, palettes, enabled and
 * visible states and the values written back to the ini files.
 */
#include "app/laporaapp.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "display/lapchartmodel.h"
#include "display/pitpanelmodel.h"
#include "display/ui/tf_hlavni.h"
#include "lapora_version.h"
#include "race/raceengine.h"
#include "settings/programsettings.h"
#include "settings/trackmanager.h"
#include "support/scriptedprompt.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace lapora;

// The program as an operator sees it, offscreen, with a manual clock: races run by hand.
class MainWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstStartOnAnEmptyDataRoot();
    void raceByHandFromStartToReady();
    void raceWithoutPassesAndClosingRules();
    void quickTrackSwitch();
    void pitPanelChoiceIsSaved();
    void gridMenuOpensItsLookDialog_data();
    void gridMenuOpensItsLookDialog();

private:
    // Looks a widget of the main window up by object name and stops the whole run with qFatal when
    // none has that name, rather than handing a null pointer to the test.
    template <typename T> T *child(const char *name)
    {
        T *w = m_app->mainWindow().findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("no child %s", name);
        return w;
    }
    // Shares child's abort on a missing name, so a renamed label fails at once instead of
    // comparing against an empty text.
    QString text(const char *name) { return child<QLabel>(name)->text(); }
    void writeTrack(int minutes, int coolDownSeconds);

    // Declaration order makes the implicit destruction free the app before the prompt, clock and
    // directory; cleanup resets them explicitly in that same order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ScriptedPrompt> m_prompt;
    std::unique_ptr<LaporaApp> m_app;
};

void MainWindowTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Paths must point into the temporary directory before any ini file is written or the app is
    // built, or tests would touch a real data root.
    Paths::init(m_dir->path());
    // This fixed clock start is what later yields the race id shown after START and the 17:00:00
    // start time on the display.
    m_clock = std::make_unique<ManualClock>(fromQDate(QDate(2026, 6, 20)) + hms(17, 0, 0));
    Clock::install(m_clock.get());
    m_prompt = std::make_unique<ScriptedPrompt>();
}

void MainWindowTest::cleanup()
{
    // The app goes first, while the clock, prompt and paths it was started with still exist.
    m_app.reset();
    m_prompt.reset();
    // The global clock is uninstalled before the ManualClock is freed, so it is never left
    // pointing at a deleted object.
    Clock::install(nullptr);
    m_clock.reset();
    m_dir.reset();
}

// Example: writeTrack(2, 5) gives a two-minute race (0:02:00, planned end 17:02:00) and a
// five-second cool-down (00:05); the 3 s autostart pause later shows as 0:00:03 and needs three
// autostart ticks to reach Ready.
void MainWindowTest::writeTrack(int minutes, int coolDownSeconds)
{
    IniFile ini(Paths::trackIni());
    ini.writeInt(QStringLiteral("Výchozí"), "minuty", minutes);
    ini.writeInt(QStringLiteral("Výchozí"), "Ed_Prodleva", coolDownSeconds);
    ini.writeInt(QStringLiteral("Výchozí"), "kola", 25);
    QVERIFY(ini.save());
    IniFile settings(Paths::programIni());
    settings.writeBool("Global", "Ch_autostart", true);
    settings.writeInt("Global", "ed_autostart_minuty", 0);
    settings.writeInt("Global", "ed_autostart_sekundy", 3);
    settings.writeString("Global", "ed_FTDI_popis", "/dev/null-adapter");
    QVERIFY(settings.save());
}

void MainWindowTest::firstStartOnAnEmptyDataRoot()
{
    // Left-overs of a crashed database session in the program folder.
    for (const char *name : { "_QSQL015.DB", "_tmp.mb", "Paradox.lck", "data2405.DB", "x_QSQL.DB" }) {
        // Opening with WriteOnly creates each file empty, which is enough for the startup cleanup
        // to find it by name.
        QFile f(Paths::root() + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Started with default options on a root holding only those files, so start must create the
    // folders, both ini files and the single default track.
    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
    for (const QString &folder : Paths::folderNames())
        QVERIFY2(QFileInfo(Paths::root() + folder).isDir(), qPrintable(folder));
    QVERIFY(QFileInfo::exists(Paths::programIni()));
    QVERIFY(QFileInfo::exists(Paths::trackIni()));
    QCOMPARE(m_app->tracks().trackList(), QStringList({ QStringLiteral("Výchozí") }));
    // Temporary tables and lock files are gone; other files are never touched.
    QVERIFY(!QFileInfo::exists(Paths::root() + "_QSQL015.DB"));
    QVERIFY(!QFileInfo::exists(Paths::root() + "_tmp.mb"));
    QVERIFY(!QFileInfo::exists(Paths::root() + "Paradox.lck"));
    QVERIFY(QFileInfo::exists(Paths::root() + "data2405.DB"));
    QVERIFY(QFileInfo::exists(Paths::root() + "x_QSQL.DB"));
    QCOMPARE(m_app->mainWindow().windowTitle(), QStringLiteral("Lapora " LAPORA_VERSION_SHORT));
    QCOMPARE(text("Panel1"), QStringLiteral("Neběží žádný závod. Příští závod číslo: 1"));
    QCOMPARE(m_app->mainWindow().statusPanelText(6), QStringLiteral("Neběží žádný závod. Příští závod číslo: 1"));
    // Status panel 0 reports the adapter; with no adapter description written it shows the error
    // and the detection question checked next.
    QCOMPARE(m_app->mainWindow().statusPanelText(0), QStringLiteral("FTDI error"));
    // No adapter configured: the operator is offered detection.
    QCOMPARE(m_prompt->captions(), QStringList({ QStringLiteral("Detekce FTDI") }));
    // Track panel of the default track.
    QCOMPARE(text("l_kola"), QStringLiteral("2000"));
    QCOMPARE(text("l_doba"), QStringLiteral("00:10:00"));
    QCOMPARE(text("l_prodleva"), QStringLiteral("00:00"));
    QCOMPARE(text("ll_re"), QStringLiteral("není"));
    QCOMPARE(text("l_minkolo"), QStringLiteral("NE"));
    // All four time displays show the placeholder as long as no race has started.
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(text(qPrintable(QStringLiteral("DisplEdit%1").arg(i))), QStringLiteral("--:--:--"));
}

void MainWindowTest::raceByHandFromStartToReady()
{
    writeTrack(2, 5);
    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
    RaceEngine &engine = m_app->engine();
    // writeTrack stored an adapter description, so unlike a first start nothing is asked.
    QVERIFY(m_prompt->asked.isEmpty());
    QVERIFY(child<QGroupBox>("GroupBox3")->isVisibleTo(&m_app->mainWindow()));
    QCOMPARE(text("at_disp2"), QStringLiteral("Ready"));

    // START begins race 1 at the clock's 17:00; with the two-minute track DisplEdit3 shows the
    // planned end 17:02:00 and DisplEdit1 the 0:02:00 still left, which drops to 0:01:00 after one
    // minute.
    QTest::mouseClick(child<QPushButton>("StartButton1"), Qt::LeftButton);
    QCOMPARE(text("Panel1"), QStringLiteral("Běží závod číslo: 1"));
    QCOMPARE(m_app->mainWindow().statusPanelText(6), QStringLiteral("Běží závod číslo: 1    (2606201700)"));
    QCOMPARE(text("DisplEdit1"), QStringLiteral("0:02:00"));
    QCOMPARE(text("DisplEdit2"), QStringLiteral("17:00:00"));
    QCOMPARE(text("DisplEdit3"), QStringLiteral("17:02:00"));
    QCOMPARE(text("DisplEdit4"), QStringLiteral("00:00:00"));
    QVERIFY(child<QLabel>("DisplEdit4")->styleSheet().contains(QStringLiteral("#00ff00")));
    QVERIFY(!child<QPushButton>("StartButton1")->isEnabled());
    QVERIFY(!child<QComboBox>("ComboBox1")->isEnabled());
    QVERIFY(m_app->link().SemaforOn);

    // Passes arrive (pass processing fills the tables).
    engine.recordZeroPass(7, engine.state().StartTime + 8000, 8000, QStringLiteral("80"), false);
    // The lap time 42000 is the gap from the zero pass at start + 8000 to this pass at start +
    // 50000.
    engine.recordLap(7, engine.state().StartTime + 50000, 42000, QStringLiteral("80"));

    m_clock->advance(hms(0, 1, 0));
    // Moving the clock alone redraws nothing; the race clock handler must be called to refresh the
    // displays.
    engine.onRaceClockTick();
    QCOMPARE(text("DisplEdit4"), QStringLiteral("0:01:01"));
    QCOMPARE(text("DisplEdit1"), QStringLiteral("0:01:00"));

    // Closing is refused while the race runs; the race goes on.
    QVERIFY(!m_app->mainWindow().close());
    QCOMPARE(m_prompt->texts(), QStringList({ QStringLiteral("Nelze ukončit program když běží závod !!") }));
    QVERIFY(engine.state().RaceRunning);

    m_clock->advance(hms(0, 1, 0));
    // At two minutes the planned end is reached; the alarm check ends the race into the
    // five-second cool-down and greys DisplEdit4.
    engine.onAlarmCheck();
    QCOMPARE(text("Panel1"), QStringLiteral("Závod skončil, běží nastavená prodleva pro dojezd: 00:05"));
    QCOMPARE(text("DisplEdit4"), QStringLiteral("--:--:--"));
    QVERIFY(child<QLabel>("DisplEdit4")->styleSheet().contains(QStringLiteral("#c0c0c0")));

    // STOP during the cool-down changes nothing.
    QTest::mouseClick(child<QPushButton>("StopButton2"), Qt::LeftButton);
    QCOMPARE(text("Panel1"), QStringLiteral("Závod skončil, běží nastavená prodleva pro dojezd: 00:05"));

    // Closing during the cool-down is refused too.
    QVERIFY(!m_app->mainWindow().close());

    // Four one-second ticks take the countdown from 00:05 to 00:01; the fifth below ends the race
    // and enables START and the track box again.
    for (int i = 0; i < 4; ++i) {
        m_clock->advance(1000);
        engine.onCoolDownTick();
    }
    QCOMPARE(text("Panel1"), QStringLiteral("Závod skončil, běží nastavená prodleva pro dojezd: 00:01"));
    m_clock->advance(1000);
    engine.onCoolDownTick();
    QVERIFY(!engine.state().RaceRunning);
    QVERIFY(child<QPushButton>("StartButton1")->isEnabled());
    QVERIFY(child<QComboBox>("ComboBox1")->isEnabled());
    // The protective pause counts down before the next automatic start.
    QCOMPARE(text("at_disp2"), QStringLiteral("0:00:03"));
    QVERIFY(child<QLabel>("L_first")->isVisibleTo(&m_app->mainWindow()));

    // Only the print timer's handler replaces the end text with the idle text, now offering race
    // 2.
    engine.onPrintTimer();
    QCOMPARE(text("Panel1"), QStringLiteral("Neběží žádný závod. Příští závod číslo: 2"));

    // Three ticks use up the 3 s pause written by writeTrack, so the display reads Ready and
    // L_first is hidden.
    for (int i = 0; i < 3; ++i)
        engine.onAutostartTick();
    QCOMPARE(text("at_disp2"), QStringLiteral("Ready"));
    QVERIFY(!child<QLabel>("L_first")->isVisibleTo(&m_app->mainWindow()));

    // With no race running the window closes.
    QVERIFY(m_app->mainWindow().close());
}

void MainWindowTest::raceWithoutPassesAndClosingRules()
{
    // The 30 s cool-down is written to show that StopButton8 skips it: the race ends at once
    // without any cool-down tick.
    writeTrack(5, 30);
    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
    QTest::mouseClick(child<QPushButton>("StartButton1"), Qt::LeftButton);
    // "Stop bez tisku" ignores the cool-down by default.
    QTest::mouseClick(child<QPushButton>("StopButton8"), Qt::LeftButton);
    QCOMPARE(text("Panel1"), QStringLiteral("Přerušený závod bez jediného průjezdu"));
    QCOMPARE(child<QLabel>("Panel1")->palette().color(QPalette::Window), QColor(0x80, 0x80, 0x00));
    // The idle text handler turns the olive "no pass" message back into the navy idle text; the
    // next race number stays 1, so a race without passes uses up no number.
    m_app->engine().onIdleTextTimer();
    QCOMPARE(text("Panel1"), QStringLiteral("Neběží žádný závod. Příští závod číslo: 1"));
    QCOMPARE(child<QLabel>("Panel1")->palette().color(QPalette::Window), QColor(0x00, 0x00, 0x80));
}

void MainWindowTest::quickTrackSwitch()
{
    IniFile ini(Paths::trackIni());
    ini.writeInt("Sprint", "kola", 12);
    ini.writeInt("Sprint", "minuty", 7);
    ini.writeBool("Sprint", "ch_kola_limit_ignore", true);
    ini.writeInt("Sprint", "ed_spodni_limit_kola", 30);
    QVERIFY(ini.save());
    // The quick-switch box is filled from the settings window's stored track list in the windows
    // ini, not from the track ini sections.
    IniFile windows(Paths::windowsIni());
    windows.writeInt("TF_Seting", "CB_trate.Items.Count", 2);
    windows.writeString("TF_Seting", "CB_trate.Items.Item0", QStringLiteral("Výchozí"));
    windows.writeString("TF_Seting", "CB_trate.Items.Item1", "Sprint");
    QVERIFY(windows.save());

    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
    auto *box = child<QComboBox>("ComboBox1");
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->currentText(), QStringLiteral("Výchozí"));
    // Choosing an entry switches the current track at once, without START: the labels show
    // Sprint's 12 laps, 7 minutes and its 30 s minimum lap as "ANO  30 s".
    box->setCurrentIndex(1);
    QCOMPARE(m_app->tracks().currentName(), QStringLiteral("Sprint"));
    QCOMPARE(text("l_kola"), QStringLiteral("12"));
    QCOMPARE(text("l_doba"), QStringLiteral("00:07:00"));
    QCOMPARE(text("l_minkolo"), QStringLiteral("ANO  30 s"));
    QCOMPARE(text("Panel1"), QStringLiteral("Neběží žádný závod. Příští závod číslo: 1"));
    // The choice is remembered for the next start.
    IniFile program(Paths::programIni());
    QVERIFY(program.load());
    QCOMPARE(program.readString("TF_Seting", "CB_trate_text"), QStringLiteral("Sprint"));

    // A race takes the track's values at START.
    QTest::mouseClick(child<QPushButton>("StartButton1"), Qt::LeftButton);
    QCOMPARE(m_app->engine().state().RaceLaps, 12);
    QCOMPARE(m_app->engine().state().TrackName, QStringLiteral("Sprint"));
}

// Each row names a grid view, the program ini section whose col1_color is preset, the object name
// of the look dialog its last menu entry opens, and the colour that dialog's original-values
// button puts in the grid.
void MainWindowTest::gridMenuOpensItsLookDialog_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("resetColor");
    QTest::newRow("header grid") << "RxDynGridHla"
                                 << "MainGrid"
                                 << "TF_Dgrfont" << 12639424;
    QTest::newRow("PIT grid") << "PITRxDynGrid"
                              << "PITMainGrid"
                              << "TF_PITDgrfont" << 15780518;
}

void MainWindowTest::gridMenuOpensItsLookDialog()
{
    // The last command of a grid's pop-up menu opens that grid's look dialog; a colour chosen
    // there shows at once, and Storno puts the stored look back.
    QFETCH(QString, grid);
    QFETCH(QString, section);
    QFETCH(QString, dialog);
    QFETCH(int, resetColor);
    // Presetting col1_color to 255 before start lets the first check prove the grid's look is read
    // from the program ini.
    IniFile ini(Paths::programIni());
    ini.writeInt(section, "col1_color", 255);
    QVERIFY(ini.save());
    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
    auto *view = child<QTableView>(qPrintable(grid));
    // The PIT grid's model carries its own look; for any other view the colour is read from the
    // lap chart's look.
    auto shownColor = [&] {
        if (auto *pit = qobject_cast<PitPanelModel *>(view->model()))
            return pit->gridLook().col1_color;
        return m_app->mainWindow().lapChart().gridLook().col1_color;
    };
    QCOMPARE(shownColor(), 255);

    QStringList texts;
    for (QAction *a : view->actions())
        texts << a->text();
    // Seven entries in this order; the test triggers the last one below and relies on it being the
    // look dialog.
    QCOMPARE(texts,
        QStringList({ QStringLiteral("Editovat názvy jezdců"), QStringLiteral("Definice jezdců pro další jízdy"),
            QStringLiteral("Editovat rekord"), QStringLiteral("Nastavení programu a tratí"),
            QStringLiteral("Nastavení ext. monitorů"), QStringLiteral("Historie závodů"),
            QStringLiteral("Nastavení šířky sloupce a fontu") }));

    // The entries that stand for menu commands open the commands' windows.
    for (const auto &[entry, window] : { std::pair { QStringLiteral("Nastavení ext. monitorů"), "TFMon_Nastav" },
             std::pair { QStringLiteral("Historie závodů"), "TF_sezna" } }) {
        QAction *action = nullptr;
        for (QAction *a : view->actions())
            if (a->text() == entry)
                action = a;
        QVERIFY2(action && action->isEnabled(), qPrintable(entry));
        QString shown;
        // The zero-delay timer fires once the modal dialog's event loop is running inside trigger;
        // it records the dialog's object name and rejects it so trigger returns.
        QTimer::singleShot(0, this, [&shown] {
            if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                shown = modal->objectName();
                modal->reject();
            }
        });
        action->trigger();
        QCOMPARE(shown, QLatin1String(window));
    }

    QString opened;
    int colorWhileOpen = 0;
    // Clicks every button whose text contains "původní hodnoty", reads the colour the grid shows
    // while the dialog is still open, then rejects it as Storno would.
    QTimer::singleShot(0, this, [&] {
        auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(modal);
        opened = modal->objectName();
        for (QPushButton *b : modal->findChildren<QPushButton *>())
            if (b->text().contains(QStringLiteral("původní hodnoty"), Qt::CaseInsensitive))
                b->click();
        colorWhileOpen = shownColor();
        modal->reject();
    });
    view->actions().constLast()->trigger();
    QCOMPARE(opened, dialog);
    QCOMPARE(colorWhileOpen, resetColor);
    // After rejecting, the grid is back to the stored 255 although the reset colour was already
    // shown.
    QCOMPARE(shownColor(), 255);
}

void MainWindowTest::pitPanelChoiceIsSaved()
{
    // The PIT panel choice of the clock strip is a program setting: in effect at once and
    // written at once, without the settings window ever being opened.
    const auto storedChoice = [] {
        // The file is loaded anew on each call and -1 is returned for a missing key, so a choice
        // that was never written shows up as -1.
        IniFile ini(Paths::programIni());
        ini.load();
        return ini.readInt("Global", "R_OnScreen_PIT_store_values", -1);
    };
    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
    // The first start already wrote the default choice 1 to the program ini.
    QCOMPARE(storedChoice(), 1);
    // The three buttons stand for the values 0, 1 and 2 in order; Panel11 is hidden only for 0.
    const auto buttons = child<QGroupBox>("Ra_OnScreen_PIT")->findChildren<QAbstractButton *>();
    QCOMPARE(buttons.size(), 3);
    QVERIFY(buttons.at(1)->isChecked());
    QWidget *panel = child<QWidget>("Panel11");
    QVERIFY(!panel->isHidden());

    buttons.at(0)->click();
    QCOMPARE(m_app->settings().R_OnScreen_PIT_store_values, 0);
    QVERIFY(panel->isHidden());
    QCOMPARE(storedChoice(), 0);

    buttons.at(2)->click();
    QCOMPARE(m_app->settings().R_OnScreen_PIT_store_values, 2);
    QVERIFY(!panel->isHidden());
    QCOMPARE(storedChoice(), 2);
    // Nothing else of the file moved: the rest is as the first start wrote it.
    QCOMPARE(readProgramSettings(Paths::programIni()), m_app->settings());

    // The next start shows the choice.
    m_app.reset();
    // A new app reads the stored 2 at startup and checks the third button.
    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
    QVERIFY(child<QGroupBox>("Ra_OnScreen_PIT")->findChildren<QAbstractButton *>().at(2)->isChecked());
    QVERIFY(!child<QWidget>("Panel11")->isHidden());
    // No prompt text reporting a failed save was recorded during either start or the clicks.
    QVERIFY(m_prompt->texts().filter(QStringLiteral("se nepodařilo uložit")).isEmpty());
}

QTEST_MAIN(MainWindowTest)
#include "tst_ui_mainwindow.moc"
