/*
 * Drives the whole program offscreen to check the main window's menu, function keys, section lock,
 * settings window, external program start, about box and track box. Each test's init gives a fresh
 * temporary data directory, a manual clock fixed at 20 June 17:00, a scripted prompt and a
 * baseline program ini; the test then writes any further settings or a lock file and only after
 * that calls startApp, because the program reads those files when it starts. Commands are found by
 * object name through window().command, pop-up actions by their text, and modal windows are
 * answered by zero-delay single-shot timers queued before the call that opens them.
 */
#include "app/laporaapp.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "display/ui/passlistspane.h"
#include "display/ui/tf_hlavni.h"
#include "race/raceengine.h"
#include "security/sectionlock.h"
#include "settings/trackmanager.h"
#include "settings/tracksettings.h"
#include "settings/ui/passwordspage.h"
#include "settings/ui/settingswindow.h"
#include "support/scriptedprompt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace lapora;

// The main window's menu, keys and section lock, on the whole program offscreen.
class CommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void menuBar();
    void lockedSectionsDisableTheirCommands_data();
    void lockedSectionsDisableTheirCommands();
    void lockCommandsAndF3();
    void functionKeys_data();
    void functionKeys();
    void ctrlHStateSurvivesOk();
    void externalProgramAtStart_data();
    void externalProgramAtStart();
    void aboutWindow();
    void shiftEnterMovesTheFocus();
    void trackBoxEditsTheChosenTracksRecord();

private:
    void writeSettings(const QList<std::pair<QString, QString>> &keys);
    void writeLock(const QString &sections);
    void startApp();
    TF_Hlavni &window() { return m_app->mainWindow(); }
    QAction *popup(const QString &text);
    QAction *trackBoxItem();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ScriptedPrompt> m_prompt;
    std::unique_ptr<LaporaApp> m_app;
};

// Paths::init must come first: writeSettings and the program itself build every file path from it,
// and the clock is installed before the program exists so all its dates come from the manual
// clock.
void CommandsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    Paths::init(m_dir->path());
    m_clock = std::make_unique<ManualClock>(fromQDate(QDate(2026, 6, 20)) + hms(17, 0, 0));
    Clock::install(m_clock.get());
    m_prompt = std::make_unique<ScriptedPrompt>();
    writeSettings({});
}

// The program is destroyed before the prompt and the clock it may use; the clock is uninstalled
// before it is deleted so no installed pointer outlives it.
void CommandsTest::cleanup()
{
    m_app.reset();
    m_prompt.reset();
    Clock::install(nullptr);
    m_clock.reset();
    m_dir.reset();
}

// The ini is loaded first, so a later call keeps earlier keys, and the extra keys are written
// after the baseline ones, so a key given here overrides the baseline; e.g. {"Ch_klavesy5", "1"}
// ends as Global/Ch_klavesy5=1.
void CommandsTest::writeSettings(const QList<std::pair<QString, QString>> &keys)
{
    IniFile ini(Paths::programIni());
    ini.load();
    ini.writeString("Global", "ed_FTDI_popis", "/dev/null-adapter"); // no detection question
    ini.writeBool("Global", "Ch_test", false);
    for (const auto &[key, value] : keys)
        ini.writeString("Global", key, value);
    QVERIFY(ini.save());
}

// Each section index 0..kSections-1 is marked 1 when its digit occurs in the text and 0 otherwise:
// "14" locks sections 1 and 4 only. The stored password is a hash of "zamek", the answer the
// unlock tests give.
void CommandsTest::writeLock(const QString &sections)
{
    IniFile ini(Paths::ini() + SectionLock::fileName());
    for (int i = 0; i < SectionLock::kSections; ++i)
        ini.writeInt("QK", QString::number(i), sections.contains(QString::number(i)) ? 1 : 0);
    ini.writeString("QK", "pass", SectionLock::hashText("zamek", "saltsaltsaltsalt", 1000));
    QVERIFY(ini.save());
}

// Must follow writeSettings and writeLock; files changed after start are not seen by this test.
void CommandsTest::startApp()
{
    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
}

// A pop-up action is told apart from a menu command with the same text by having no submenu, no
// object name and the main window itself as its parent; nullptr when none matches.
QAction *CommandsTest::popup(const QString &text)
{
    // The grids' pop-up menus share their actions with the main window.
    for (QAction *a : window().findChildren<QAction *>())
        if (a->text() == text && a->menu() == nullptr && !a->objectName().size() && a->parent() == &window())
            return a;
    return nullptr;
}

// Returns the first action under the window with this text, or nullptr.
QAction *CommandsTest::trackBoxItem()
{
    for (QAction *a : window().findChildren<QAction *>())
        if (a->text() == QStringLiteral("Nastavit trať"))
            return a;
    return nullptr;
}

// Each menu becomes one string "title: item | item", with "-" for a separator, so the whole menu
// bar is compared in one step.
void CommandsTest::menuBar()
{
    startApp();
    QStringList menus;
    for (QAction *top : window().menuBar()->actions()) {
        QStringList items;
        for (QAction *a : top->menu()->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        menus << top->text() + ": " + items.join(" | ");
    }
    QCOMPARE(menus,
        QStringList({ "&Závody: &Definice jezdců pro další jízdy | &Zobrazit časy předchozí jízdy | &Historie závodů | "
                      "Zá&lohy závodů | Uložit &neuložené závody | - | &Ukončit program",
            "Z&obrazit: &Servisní okno Ramp | S&ervisní okno TCP",
            "&Tisk: Vý&sledky a časy | &Tisk podle čísla | - | &Provozní statistiky | - | &Výsledková listina | "
            "T&isk PIT",
            "S&ervis: &Nastavení programu a tratí | N&astavení ext. monitorů | - | &Test databáze | - | "
            "&Odemknout sekce | &Zamknout sekce",
            "&Informace: &Poslední změny | - | &O programu" }));
    // Every command name must resolve to an action, whether or not it is shown in the menus above.
    const char *names[] = { "ActDefinice", "Poslednicislo", "Seznam", "Zalohy", "Konec", "ServisPanelAM",
        "ServisPanelTCP", "Tiskdlecisla", "ProvozStat", "Nastaveni", "monnastav", "baze_test", "osekce", "zsekce",
        "zmeny", "Oprogramu" };
    for (const char *name : names)
        QVERIFY2(window().command(QLatin1String(name)), name);
    QCOMPARE(window().command("Nastaveni")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    QCOMPARE(window().command("osekce")->shortcut(), QKeySequence(Qt::Key_F3));
    // Protection off: no lock command and no lock button.
    QVERIFY(!window().command("osekce")->isVisible());
    QVERIFY(!window().command("zsekce")->isVisible());
    // The corner widget holds the lock button; with no lock file every button in it stays hidden.
    for (QToolButton *b : window().menuBar()->cornerWidget()->findChildren<QToolButton *>())
        QVERIFY(b->isHidden());
}

// "sections" holds the locked section digits for writeLock; "disabled" lists ids as read by the
// test's action lookup, with "popup " for a grid pop-up action and "track " for the track box
// item.
void CommandsTest::lockedSectionsDisableTheirCommands_data()
{
    QTest::addColumn<QString>("sections");
    QTest::addColumn<QStringList>("disabled");
    QTest::newRow("1 and 4") << "14" << QStringList { "ProvozStat", "Seznam", "popup Historie závodů" };
    QTest::newRow("0") << "0" << QStringList { "Nastaveni", "track Nastavit trať", "popup Nastavení programu a tratí" };
    QTest::newRow("2 and 3") << "23" << QStringList { "Tiskdlecisla", "Poslednicislo" };
    QTest::newRow("all") << "01234"
                         << QStringList { "Nastaveni", "track Nastavit trať", "popup Nastavení programu a tratí",
                                "ProvozStat", "Tiskdlecisla", "Poslednicislo", "Seznam", "popup Historie závodů" };
}

// A stored password locks the ticked sections at start; exactly their commands are disabled, and
// unlocking gives them back.
void CommandsTest::lockedSectionsDisableTheirCommands()
{
    QFETCH(QString, sections);
    QFETCH(QStringList, disabled);
    writeLock(sections);
    startApp();
    TF_Hlavni &w = window();
    // Commands whose windows come with other parts of the program: given a handler here so that
    // only the lock can disable them.
    for (const char *name : { "ProvozStat", "Seznam", "Tiskdlecisla", "Poslednicislo" })
        w.provideCommand(QLatin1String(name), [] {});
    // Enabled by hand so that after applySectionLock only the lock decides its state.
    popup("Historie závodů")->setEnabled(true);
    // Applied again after the handlers above, since providing a handler can enable a command the
    // lock should keep disabled.
    w.applySectionLock();

    // Zalohy, baze_test, Konec, Oprogramu and "Editovat rekord" are in no disabled list, so they
    // check that the lock disables nothing beyond its sections.
    const QStringList watched = { "Nastaveni", "track Nastavit trať", "popup Nastavení programu a tratí", "ProvozStat",
        "Tiskdlecisla", "Poslednicislo", "Seznam", "popup Historie závodů", "Zalohy", "baze_test", "Konec", "Oprogramu",
        "popup Editovat rekord" };
    // "popup " is six characters, so mid(6) leaves the action text; any "track " id maps to the
    // one track box item.
    auto action = [&](const QString &id) -> QAction * {
        if (id.startsWith("popup "))
            return popup(id.mid(6));
        if (id.startsWith("track "))
            return trackBoxItem();
        return w.command(id);
    };
    for (const QString &id : watched) {
        QAction *a = action(id);
        QVERIFY2(a, qPrintable(id));
        QVERIFY2(a->isEnabled() == !disabled.contains(id), qPrintable(id));
    }
    // While locked only the unlock command is offered; after unlocking the two swap.
    QVERIFY(w.command("osekce")->isVisible());
    QVERIFY(!w.command("zsekce")->isVisible());

    // Unlock through the menu command with the password.
    m_app->settingsWindow().passwordsPage()->setAskers(
        [] { return std::optional<QString>(QStringLiteral("zamek")); }, [] { return std::optional<QString>(); });
    w.command("osekce")->trigger();
    QVERIFY(!m_app->settingsWindow().sectionLock().locked());
    for (const QString &id : watched)
        QVERIFY2(action(id)->isEnabled(), qPrintable(id));
    QVERIFY(!w.command("osekce")->isVisible());
    QVERIFY(w.command("zsekce")->isVisible());

    // And lock again.
    w.command("zsekce")->trigger();
    for (const QString &id : watched)
        QVERIFY2(action(id)->isEnabled() == !disabled.contains(id), qPrintable(id));
    // No step of locking or unlocking went through the operator prompt.
    QVERIFY(m_prompt->asked.isEmpty());
}

void CommandsTest::lockCommandsAndF3()
{
    writeLock("14");
    startApp();
    TF_Hlavni &w = window();
    // Counts each time the password is asked for.
    int asked = 0;
    m_app->settingsWindow().passwordsPage()->setAskers(
        [&] {
            ++asked;
            return std::optional<QString>(QStringLiteral("zamek"));
        },
        [] { return std::optional<QString>(); });
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));

    // F3 during a race changes nothing.
    m_app->engine().startButton();
    QVERIFY(m_app->engine().state().RaceRunning);
    // Neither F3 nor the lock button asks for the password while a race runs, and the sections
    // stay locked.
    QTest::keyClick(&w, Qt::Key_F3);
    w.pressLockButton();
    QCOMPARE(asked, 0);
    QVERIFY(m_app->settingsWindow().sectionLock().locked());
    m_app->engine().stopWithoutPrint();
    // Each cool-down tick is preceded by one second on the manual clock; at most 200 ticks are
    // tried before the race must be over.
    for (int i = 0; i < 200 && m_app->engine().state().RaceRunning; ++i) {
        m_clock->advance(1000);
        m_app->engine().onCoolDownTick();
    }
    QVERIFY(!m_app->engine().state().RaceRunning);

    // Once the race is over the first F3 asks once and unlocks; the second locks again without
    // asking, so the count stays 1.
    QTest::keyClick(&w, Qt::Key_F3);
    QCOMPARE(asked, 1);
    QVERIFY(!m_app->settingsWindow().sectionLock().locked());
    QTest::keyClick(&w, Qt::Key_F3);
    QVERIFY(m_app->settingsWindow().sectionLock().locked());
    QCOMPARE(asked, 1);
    QVERIFY(m_prompt->asked.isEmpty());
}

void CommandsTest::functionKeys_data()
{
    // The F7 rows use the setting name spelled "ch_klavesy7", and the test branches on that exact
    // spelling.
    QTest::addColumn<QString>("key"); // the setting
    QTest::addColumn<bool>("enabled");
    QTest::newRow("F5 off") << "Ch_klavesy5" << false;
    QTest::newRow("F5 on") << "Ch_klavesy5" << true;
    QTest::newRow("F8 off") << "Ch_klavesy8" << false;
    QTest::newRow("F8 on") << "Ch_klavesy8" << true;
    QTest::newRow("F9 off") << "Ch_klavesy9" << false;
    QTest::newRow("F9 on") << "Ch_klavesy9" << true;
    QTest::newRow("F7 off") << "ch_klavesy7" << false;
    QTest::newRow("F7 on") << "ch_klavesy7" << true;
    QTest::newRow("F12 off") << "Ch_klavesy12" << false;
    QTest::newRow("F12 on") << "Ch_klavesy12" << true;
}

void CommandsTest::functionKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, enabled);
    writeSettings({ { key, enabled ? "1" : "0" } });
    startApp();
    RaceEngine &engine = m_app->engine();
    TF_Hlavni &w = window();
    w.show();
    // F5 starts a race only when its key is enabled.
    if (key == "Ch_klavesy5") {
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(engine.state().RaceRunning, enabled);
        return;
    }
    if (key == "ch_klavesy7") {
        // F7 runs the driver definitions command (here a stand-in for the modal window).
        int opened = 0;
        // Every slot on the command is disconnected so the real modal window cannot open;
        // provideCommand then connects the counter instead.
        QObject::disconnect(w.command(QStringLiteral("ActDefinice")), &QAction::triggered, nullptr, nullptr);
        w.provideCommand(QStringLiteral("ActDefinice"), [&] { ++opened; });
        QTest::keyClick(&w, Qt::Key_F7);
        QCOMPARE(opened, enabled ? 1 : 0);
        return;
    }
    if (key == "Ch_klavesy12") {
        QSignalSpy record(&w, &TF_Hlavni::recordEditRequested);
        // The record window is modal: answer it as soon as it shows.
        QTimer::singleShot(0, this, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        QTest::keyClick(&w, Qt::Key_F12);
        QCOMPARE(record.size(), enabled ? 1 : 0);
        return;
    }
    // The F8 and F9 rows need a running race with the semaphore on, and five seconds pass on the
    // clock before the stop key.
    engine.startButton();
    QVERIFY(engine.state().RaceRunning);
    QVERIFY(m_app->link().SemaforOn);
    m_clock->advance(5000);
    QTest::keyClick(&w, key == "Ch_klavesy8" ? Qt::Key_F8 : Qt::Key_F9);
    // A stop switches the semaphore off.
    QCOMPARE(!m_app->link().SemaforOn, enabled);
}

// Ctrl+H toggles the receiver panel; OK without touching "Zobrazovat panel hodnot z přijímače"
// keeps what Ctrl+H chose.
void CommandsTest::ctrlHStateSurvivesOk()
{
    // Ch_panel 0 makes the receiver panel start hidden.
    writeSettings({ { "Ch_panel", "0" } });
    startApp();
    TF_Hlavni &w = window();
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto *panel = w.findChild<PassListsPane *>();
    QVERIFY(panel);
    QVERIFY(panel->isHidden());
    QTest::keyClick(&w, Qt::Key_H, Qt::ControlModifier);
    QVERIFY(!panel->isHidden());

    SettingsWindow &settings = m_app->settingsWindow();
    settings.prepareToShow(SettingsWindow::Page::Global);
    settings.show();
    // OK with the checkbox untouched leaves the panel shown by Ctrl+H while the stored setting
    // stays false.
    settings.ok();
    QVERIFY(!panel->isHidden());
    QCOMPARE(m_app->settings().Ch_panel, false);

    // Changed in the window: the panel follows the setting.
    QTest::keyClick(&w, Qt::Key_H, Qt::ControlModifier);
    QVERIFY(panel->isHidden());
    settings.prepareToShow(SettingsWindow::Page::Global);
    settings.show();
    // Ticking the box and pressing OK shows the panel again although Ctrl+H had just hidden it.
    settings.findChild<QCheckBox *>("Ch_panel")->setChecked(true);
    settings.ok();
    QVERIFY(!panel->isHidden());
}

void CommandsTest::externalProgramAtStart_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("program"); // "script": a script that leaves a file; else a path
    QTest::addColumn<bool>("suppress");
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("messages");
    // An error message appears only in the "missing, shown" row: an active, missing program with
    // ch_ext_error_msg 0.
    QTest::newRow("off") << false << "script" << true << false << 0;
    QTest::newRow("on") << true << "script" << true << true << 0;
    QTest::newRow("missing, suppressed") << true << "/nikde/tabule" << true << false << 0;
    QTest::newRow("missing, shown") << true << "/nikde/tabule" << false << false << 1;
    QTest::newRow("empty path, suppressed") << true << "" << true << false << 0;
}

void CommandsTest::externalProgramAtStart()
{
    QFETCH(bool, active);
    QFETCH(QString, program);
    QFETCH(bool, suppress);
    QFETCH(bool, started);
    QFETCH(int, messages);
    const QString marker = m_dir->filePath("spusteno.txt");
    if (program == "script") {
        // The file name holds a space, so the program path must reach the shell as one argument.
        program = m_dir->filePath("moje tabule.sh");
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script writes to a temporary name and renames it, so the marker only appears with
        // its whole content; the parameters "  ahoj  " must reach it as $1 = "ahoj" to give
        // "ahoj\n".
        f.write("#!/bin/sh\necho \"$1\" > spusteno.tmp && mv spusteno.tmp spusteno.txt\n");
        f.close();
        // Without the owner execute bit the script could not be started.
        QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
    }
    writeSettings({ { "ch_ext_prg_active", active ? "1" : "0" }, { "ed_ext_prg_name", program },
        { "ed_ext_prg_params", "  ahoj  " }, { "ch_ext_error_msg", suppress ? "1" : "0" } });
    startApp();
    QCOMPARE(m_prompt->asked.size(), messages);
    if (messages)
        QCOMPARE(m_prompt->captions().first(), QStringLiteral("Chyba požadavku spuštení externího programu!"));
    if (started) {
        // The started process runs on its own, so the marker is polled for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
        QFile f(marker);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("ahoj\n"));
    } else {
        QTest::qWait(300); // a started script would have written by now
        QVERIFY(!QFile::exists(marker));
    }
}

void CommandsTest::aboutWindow()
{
    startApp();
    QString title;
    // Fires inside the about dialog's modal loop, records its title and accepts it so trigger
    // returns.
    QTimer::singleShot(0, this, [&] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            title = d->windowTitle();
            d->accept();
        }
    });
    window().command("Oprogramu")->trigger();
    QCOMPARE(title, QStringLiteral("Informace o programu"));
}

void CommandsTest::shiftEnterMovesTheFocus()
{
    startApp();
    TF_Hlavni &w = window();
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // ComboBox1 is the track box in the main window.
    auto *box = w.findChild<QWidget *>("ComboBox1");
    QVERIFY(box);
    box->setFocus();
    QVERIFY(box->hasFocus());
    // Shift+Return on the box must hand the focus to some other widget.
    QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(QApplication::focusWidget());
    QVERIFY(QApplication::focusWidget() != box);
}

// The track box's pop-up menu: "Nastavit trať" and "Editovat rekord"; the latter opens the record
// window of the track chosen in the box.
void CommandsTest::trackBoxEditsTheChosenTracksRecord()
{
    // A second track is saved with a record of 41123 ms for kart "7", and the track list names the
    // default track and this one, so the box offers both.
    TrackSettings other;
    other.nazev = QStringLiteral("Kartodrom Sever");
    QVERIFY(TrackFile(Paths::trackIni()).save(other));
    QVERIFY(TrackFile(Paths::trackIni()).writeRecord(other.nazev, QStringLiteral("7"), 41123));
    TrackList::save(Paths::windowsIni(), { TrackSettings::defaultTrackName(), other.nazev });
    startApp();
    TF_Hlavni &w = window();
    w.show();
    auto *box = w.findChild<QComboBox *>("ComboBox1");
    QVERIFY(box);
    QCOMPARE(box->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList items;
    for (QAction *a : box->actions())
        items << a->text();
    QCOMPARE(items, (QStringList { QStringLiteral("Nastavit trať"), QStringLiteral("Editovat rekord") }));

    // Choosing the item in the box must make it the program's current track, whose record the menu
    // item then opens.
    box->setCurrentIndex(box->findText(other.nazev));
    QCOMPARE(m_app->tracks().current().nazev, other.nazev);
    QString heading, time;
    bool opened = false;
    // Queued before the trigger, this reads the record window while it is modal, then closes it.
    QTimer::singleShot(0, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        opened = modal->objectName() == QStringLiteral("TFrekord");
        heading = modal->findChild<QLabel *>("heading")->text();
        time = modal->findChild<QLineEdit *>("ed_rekord")->text();
        modal->close();
    });
    box->actions().at(1)->trigger();
    QVERIFY(opened);
    QCOMPARE(heading, QStringLiteral("Trať: ") + other.nazev);
    // 41123 ms is shown as 00:41.123, minutes, seconds and milliseconds.
    QCOMPARE(time, QStringLiteral("00:41.123"));
}

QTEST_MAIN(CommandsTest)
#include "tst_ui_commands.moc"
