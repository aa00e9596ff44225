/*
 * Exercises the settings window's pages end to end on a throwaway data root. init points Paths at
 * a fresh QTemporaryDir, installs a manual clock and creates the scripted prompt whose recorded
 * messages the tests compare by text and caption. Each test then calls createWindow, which loads
 * the program settings store and the track manager before building the window over both. Tests
 * drive controls by object name or button text, press "&OK", "Použít" or "&Storno", and read the
 * written INI files back with IniFile, readProgramSettings or SectionLock to check them against
 * the store's current settings. Players, askers and the file chooser are replaced with lambdas, so
 * no sound, dialog or file browser ever appears.
 */
#include "common/clock.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "security/sectionlock.h"
#include "settings/programsettingsstore.h"
#include "settings/trackmanager.h"
#include "settings/ui/backuppane.h"
#include "settings/ui/externalpage.h"
#include "settings/ui/passworddialogs.h"
#include "settings/ui/passwordspage.h"
#include "settings/ui/settingswindow.h"
#include "settings/ui/soundpage.h"
#include "support/scriptedprompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// The pages "Globální ", "Zvuky", "Hesla", "Databáze " (backup) and "Externí program", driven
// through their controls on a data root of their own; what "&OK" writes is read back from the files.
class SettingsPagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstStartShowsDefaults();
    void controlWritesItsKey_data();
    void controlWritesItsKey();
    void oldWindowsFileKeepsEveryKey();
    void soundTestPlaysTenTimes();
    void soundTestNeedsAFile();
    void newPasswordDialog_data();
    void newPasswordDialog();
    void lockAndUnlock();
    void lockSettingsWrittenByOkOnly();
    void backupButton();

private:
    void createWindow();
    void show(SettingsWindow::Page page);
    // Searches the whole window tree by object name and returns the first match. A missing control
    // is only logged, so callers that do not QVERIFY the result dereference null and crash at that
    // line.
    template <typename T> T *child(const char *name) const
    {
        T *w = m_window->findChild<T *>(QLatin1String(name));
        if (!w)
            qWarning("no control %s", name);
        return w;
    }
    // Compares the full text, mnemonic ampersand included, so "&OK" and "OK" are different
    // buttons; the first match in findChildren order wins.
    QPushButton *button(const QString &text) const;
    // Joins the two parts by plain concatenation, adding no separator.
    QString lockFile() const { return Paths::ini() + SectionLock::fileName(); }

    // Declared so that reverse destruction removes the window first and the temporary directory
    // last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ScriptedPrompt> m_prompt;
    // Not reset by cleanup; it lives until the next createWindow replaces it, so m_settings stays
    // valid until then.
    std::unique_ptr<ProgramSettingsStore> m_store;
    // Points into m_store, so it is only meaningful after createWindow and must be taken again
    // whenever the store is replaced.
    const ProgramSettings *m_settings = nullptr; // m_store->current()
    std::unique_ptr<TrackManager> m_tracks;
    std::unique_ptr<SettingsWindow> m_window;
};

void SettingsPagesTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Must come before anything asks Paths for a location, so every file the window reads or
    // writes lands in this test's own directory.
    Paths::init(m_dir->path());
    // Every test starts at 10:00:00 on the manual clock; only advance() moves it, which makes the
    // unlock wait deterministic.
    m_clock = std::make_unique<ManualClock>(lapora::hms(10, 0, 0));
    // Installs a raw pointer; m_clock keeps ownership, and cleanup uninstalls it before the next
    // init replaces the object.
    Clock::install(m_clock.get());
    m_prompt = std::make_unique<ScriptedPrompt>();
}

void SettingsPagesTest::cleanup()
{
    // The window holds references to the store and the track manager, so it goes before m_tracks.
    m_window.reset();
    m_tracks.reset();
    m_prompt.reset();
    // Leaves no pointer to m_clock installed once init destroys that object for the next test.
    Clock::install(nullptr);
}

void SettingsPagesTest::createWindow()
{
    // The store is loaded before the window is built, because the window only takes references and
    // reads the current settings from them.
    m_store = std::make_unique<ProgramSettingsStore>(Paths::programIni());
    m_store->load();
    // Taken after load(); the address is expected to stay the same while the pages write their
    // changes into the store.
    m_settings = &m_store->current();
    m_tracks = std::make_unique<TrackManager>();
    m_tracks->loadAtStartup();
    m_window = std::make_unique<SettingsWindow>(*m_store, *m_tracks);
}

void SettingsPagesTest::show(SettingsWindow::Page page)
{
    // The page is chosen before showing. A QVERIFY failure here returns only from this helper; the
    // calling test goes on but is already marked failed.
    m_window->prepareToShow(page);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

QPushButton *SettingsPagesTest::button(const QString &text) const
{
    for (QPushButton *b : m_window->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    qWarning("no button %s", qPrintable(text));
    return nullptr;
}

void SettingsPagesTest::firstStartShowsDefaults()
{
    // A fresh temporary directory holds no program file, so this is a true first start.
    QVERIFY(!QFile::exists(Paths::programIni()));
    createWindow();
    // With no file, load() must leave exactly the default-constructed settings.
    QVERIFY(*m_settings == ProgramSettings());
    show(SettingsWindow::Page::Global);
    QCOMPARE(child<QLabel>("autostartPause")->text(), QStringLiteral("1:00"));
    QVERIFY(child<QCheckBox>("ch_tisk_vysl")->isChecked());
    QVERIFY(!child<QCheckBox>("Ch_klavesy5")->isChecked());
    QVERIFY(child<QCheckBox>("ch_klavesy7")->isChecked());
    QCOMPARE(child<QSpinBox>("ed_Jezdci_lng")->value(), 8);
    QCOMPARE(child<QSpinBox>("ed_PITStop_MimimalniDoba")->value(), 1);
    QVERIFY(!child<QCheckBox>("cb_sound_file1")->isChecked());
    // Each optional group stays hidden while its switch is off; the sound, external and section
    // groups all start hidden.
    QVERIFY(child<QGroupBox>("soundGroup")->isHidden());
    QCOMPARE(child<QSpinBox>("spin_sound_delay")->value(), 500);
    QVERIFY(!child<QCheckBox>("ch_ext_prg_active")->isChecked());
    QVERIFY(child<QGroupBox>("externalGroup")->isHidden());
    QVERIFY(child<QCheckBox>("ch_ext_error_msg")->isChecked());
    QVERIFY(!child<QCheckBox>("cb_heslo")->isChecked());
    QVERIFY(child<QGroupBox>("sectionGroup")->isHidden());
    // The TCP and central archive pages are other windows'; they keep their places.
    auto *tabs = m_window->findChild<QTabWidget *>();
    // The tab indexes equal the Page enum values, so these pages must keep their positions even
    // though other windows own their contents.
    QCOMPARE(tabs->tabText(int(SettingsWindow::Page::Tcp)), QStringLiteral("TCP Servery"));
    QCOMPARE(tabs->tabText(int(SettingsWindow::Page::Central)), QStringLiteral("Centrální archiv"));
    QCOMPARE(tabs->tabText(int(SettingsWindow::Page::External)), QStringLiteral("Externí program"));

    button("&OK")->click();
    // Pressing OK on untouched defaults writes a file that reads back as the defaults.
    QCOMPARE(readProgramSettings(Paths::programIni()), ProgramSettings());
    QVERIFY(!QFile::exists(lockFile())); // protection off: no lock file
    QVERIFY(m_prompt->asked.isEmpty());
}

void SettingsPagesTest::controlWritesItsKey_data()
{
    // One row per control: the control's object name, the value applied to it, and the INI
    // section, key and exact text expected in the file.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("value"); // bool: tick; int: spin; QString: text field
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");

    // Pairs of key and the text stored once the box has been flipped. The value applied is true
    // exactly when that text is "1", and the test requires the box to start in the opposite state,
    // so "0" marks a box that is ticked by default.
    const char *globalChecks[][2] = { { "ch_tisk_vysl", "0" }, { "Ch_klavesy5", "1" }, { "Ch_klavesy8", "1" },
        { "Ch_klavesy9", "1" }, { "Ch_klavesy12", "1" }, { "ch_klavesy7", "0" }, { "Ch_test", "0" },
        { "Ch_panel", "0" }, { "ch_auto_rekord", "1" }, { "cb_manual_entry", "1" }, { "cb_system_time_changed", "1" },
        { "cb_auto_temp_DB_MB_delete", "0" }, { "ed_sbt_ignoredojezd", "0" }, { "ed_sbt_bezDB", "1" },
        { "ed_sbt_MajakOFFASAP", "0" }, { "Ch_autostart", "1" }, { "ch_ext_prg_active", "1" },
        { "ch_ext_error_msg", "0" } };
    for (const auto &[key, stored] : globalChecks)
        QTest::newRow(key) << key << QVariant(QByteArray(stored) == "1") << "Global" << key << stored;
    QTest::newRow("cb_sound_file1") << "cb_sound_file1" << QVariant(true) << "Sound"
                                    << "cb_sound_file1"
                                    << "1";

    QTest::newRow("ed_Jezdci_lng") << "ed_Jezdci_lng" << QVariant(14) << "Global"
                                   << "ed_Jezdci_lng"
                                   << "14";
    QTest::newRow("ed_PITStop_IgnoreTimeAfterStart") << "ed_PITStop_IgnoreTimeAfterStart" << QVariant(300) << "Global"
                                                     << "ed_PITStop_IgnoreTimeAfterStart"
                                                     << "300";
    QTest::newRow("ed_PITStop_MimimalniDoba") << "ed_PITStop_MimimalniDoba" << QVariant(45) << "Global"
                                              << "ed_PITStop_MimimalniDoba"
                                              << "45";
    QTest::newRow("ed_autostart_minuty") << "ed_autostart_minuty" << QVariant(59) << "Global"
                                         << "ed_autostart_minuty"
                                         << "59";
    QTest::newRow("ed_autostart_sekundy") << "ed_autostart_sekundy" << QVariant(30) << "Global"
                                          << "ed_autostart_sekundy"
                                          << "30";
    QTest::newRow("spin_sound_delay") << "spin_sound_delay" << QVariant(1200) << "Sound"
                                      << "spin_sound_delay"
                                      << "1200";
    // The non-ASCII path checks that the value survives into the file unchanged.
    QTest::newRow("fil_sound_file") << "fil_sound_file" << QVariant(QStringLiteral("/zvuky/průjezd káry.wav"))
                                    << "Sound"
                                    << "fil_sound_file"
                                    << "/zvuky/průjezd káry.wav";
    QTest::newRow("ed_ext_prg_params") << "ed_ext_prg_params" << QVariant(QStringLiteral("-p 5 \"Hala č. 2\""))
                                       << "Global"
                                       << "ed_ext_prg_params"
                                       << "-p 5 \"Hala č. 2\"";
    // The control here is the browse button; the chooser stubbed in the test returns this path,
    // which must land in ed_ext_prg_name.
    QTest::newRow("ed_ext_prg_name (browse)")
        << "externalBrowse" << QVariant(QStringLiteral("/opt/tabule/tabule")) << "Global"
        << "ed_ext_prg_name"
        << "/opt/tabule/tabule";
    // Handled by the first branch below, which clicks every radio button whose text equals the
    // control string.
    QTest::newRow("Ra_dm") << "dmDesktop" << QVariant(true) << "Global"
                           << "Ra_dm"
                           << "1";
}

// One control at a time: changed through the control, "&OK" writes its key, and the setting is
// in effect before the file is written.
void SettingsPagesTest::controlWritesItsKey()
{
    QFETCH(QString, control);
    QFETCH(QVariant, value);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    createWindow();
    // Installed before showing; the stub ignores its argument and always returns the same path.
    m_window->externalPage()->setFileChooser([](const QString &) { return QStringLiteral("/opt/tabule/tabule"); });
    show(SettingsWindow::Page::Global);
    // A copy taken before the change, so that the setting can be shown to differ before OK is
    // pressed.
    const ProgramSettings before = *m_settings;

    // Two rows are dispatched by control name; all others are dispatched by the QVariant type of
    // the value: bool ticks a box, int types into a spin box, and a string goes into a line edit.
    if (control == "dmDesktop") {
        for (QRadioButton *r : m_window->findChildren<QRadioButton *>())
            if (r->text() == control)
                r->click();
    } else if (control == "externalBrowse") {
        // Turns the external program on first; the first test shows its group hidden while this
        // box is off.
        child<QCheckBox>("ch_ext_prg_active")->setChecked(true);
        child<QPushButton>("externalBrowse")->click();
    } else if (value.typeId() == QMetaType::Bool) {
        auto *check = child<QCheckBox>(qPrintable(control));
        QVERIFY(check);
        // Prevents a row whose value equals the default from passing without changing anything.
        QVERIFY(check->isChecked() != value.toBool());
        check->setChecked(value.toBool());
    } else if (value.typeId() == QMetaType::Int) {
        auto *spin = child<QSpinBox>(qPrintable(control));
        QVERIFY(spin);
        spin->setFocus();
        // Selecting everything first makes the typed digits replace the old value instead of being
        // appended to it; Return then commits it.
        spin->selectAll();
        QTest::keyClicks(spin, QString::number(value.toInt()));
        QTest::keyClick(spin, Qt::Key_Return);
    } else {
        auto *edit = child<QLineEdit>(qPrintable(control));
        QVERIFY(edit);
        edit->setFocus();
        edit->selectAll();
        edit->insert(value.toString()); // typed; keyClicks knows no Czech letters
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // The page has already written the change into the store's current settings, before any file
    // write.
    QVERIFY(!(*m_settings == before)); // in effect at once
    button("&OK")->click();
    // OK also closes the window.
    QVERIFY(!m_window->isVisible());

    IniFile ini(Paths::programIni());
    QVERIFY(ini.load());
    // Checks the exact key and text; the next line checks that the whole file reads back as the
    // settings now in effect.
    QCOMPARE(ini.readString(section, key), stored);
    QCOMPARE(readProgramSettings(Paths::programIni()), *m_settings);
}

void SettingsPagesTest::oldWindowsFileKeepsEveryKey()
{
    // A file of an older Windows installation: Windows-1250, CR LF, keys of this window in their
    // own letter case, and keys of other windows.
    QStringEncoder cp1250("windows-1250");
    // Mixes keys this window owns, some in another letter case (ch_test, ch_panel), with keys of
    // other sections and windows that the window must carry through unchanged.
    const QString text = QStringLiteral(
        "[TF_Seting]\r\nCB_trate_text=Hala Žďár\r\n"
        "[Global]\r\ned_FTDI_popis=Převodník USB – řídicí\r\nch_tisk_vysl=0\r\nch_test=0\r\nch_panel=1\r\n"
        "LastRun=2405011230\r\nED_LINE1=Motokárová dráha Šternberk\r\nBackupTimeLife=30\r\n"
        "ed_ext_prg_name=C:\\Programy\\Tabule č.2\\tabule.exe\r\ned_ext_prg_params=/hala \"Velká hala\"\r\n"
        "ch_ext_prg_active=0\r\n"
        "[Sound]\r\ncb_sound_file1=1\r\nfil_sound_file=C:\\Zvuky\\průjezd.wav\r\nspin_sound_delay=700\r\n"
        "[MainGrid]\r\nSloupec1=120\r\nFont_Name=Arial CE\r\n[TCP]\r\nch_stay_on_top=1\r\ned_tcp_port=85\r\n");
    {
        QFile f(Paths::programIni());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written as Windows-1250 bytes, exactly as the older installation left them.
        f.write(cp1250.encode(text));
    }
    IniFile before;
    // Reference copy parsed from the same bytes, independent of how the store reads the program
    // file.
    before.parse(QByteArray(cp1250.encode(text)));

    createWindow();
    // The Windows-1250 text must decode to the right Czech letters.
    QCOMPARE(m_settings->ed_FTDI_popis, QStringLiteral("Převodník USB – řídicí"));
    QCOMPARE(m_settings->ed_ext_prg_name, QStringLiteral("C:\\Programy\\Tabule č.2\\tabule.exe"));
    show(SettingsWindow::Page::Global);
    QCOMPARE(child<QLineEdit>("fil_sound_file")->text(), QStringLiteral("C:\\Zvuky\\průjezd.wav"));
    QCOMPARE(child<QLineEdit>("ed_ext_prg_params")->text(), QStringLiteral("/hala \"Velká hala\""));
    // The file holds ch_test=0 while the Ch_test row above shows this box ticked by default, so an
    // unticked box proves the lower-case key was read.
    QVERIFY(!child<QCheckBox>("Ch_test")->isChecked());
    button("&OK")->click();

    IniFile after(Paths::programIni());
    QVERIFY(after.load());
    // Every key of the old file must still be present after OK and hold the same text.
    for (const QString &section : before.sections())
        for (const QString &key : before.keys(section)) {
            QVERIFY2(after.contains(section, key), qPrintable(section + '/' + key));
            QCOMPARE(after.readString(section, key), before.readString(section, key));
        }
    // Nothing doubled by the other letter case.
    QCOMPARE(after.keys("Global").filter(QStringLiteral("ch_test"), Qt::CaseInsensitive).size(), 1);
    // Written as UTF-8 now, and read the same once more.
    QFile f(Paths::programIni());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // This line existed only in Windows-1250 before, so finding its UTF-8 bytes shows the file was
    // re-encoded.
    QVERIFY(f.readAll().contains(QStringLiteral("Motokárová dráha Šternberk").toUtf8()));
    QCOMPARE(readProgramSettings(Paths::programIni()), *m_settings);
}

void SettingsPagesTest::soundTestPlaysTenTimes()
{
    // Four bytes are enough here; the play button is enabled once the file exists, as checked
    // below.
    const QString wav = m_dir->filePath("pipnuti.wav");
    {
        QFile f(wav);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
    }
    createWindow();
    SoundPage *page = m_window->soundPage();
    QStringList plays;
    int stops = 0;
    // Replaces playback with two callbacks: each play records the file name and each stop is
    // counted.
    page->setPlayer([&](const QString &file) { plays << file; }, [&] { ++stops; });
    show(SettingsWindow::Page::Sound);
    child<QCheckBox>("cb_sound_file1")->setChecked(true);
    QVERIFY(child<QGroupBox>("soundGroup")->isVisible());
    auto *play = button("PLAY");
    auto *stop = button("STOP");
    auto *delay = child<QSpinBox>("spin_sound_delay");
    QVERIFY(!play->isEnabled()); // no file yet
    child<QLineEdit>("fil_sound_file")->setText(wav);
    QVERIFY(play->isEnabled()); // as soon as the file exists
    // The delay set here becomes the test timer's interval once PLAY starts.
    delay->setValue(250);

    // While running, PLAY and the delay are disabled, STOP is enabled and the chosen file has been
    // taken into the settings.
    play->click();
    QVERIFY(page->testRunning());
    QVERIFY(!play->isEnabled());
    QVERIFY(!delay->isEnabled());
    QVERIFY(stop->isEnabled());
    QCOMPARE(m_settings->fil_sound_file, wav);
    QCOMPARE(page->findChild<QTimer *>()->interval(), 250);
    QStringList countdown;
    // Ticks are driven by hand instead of waiting for the timer. Each tick plays once and the
    // countdown label shows the count starting at 10, so ten ticks give ten plays.
    for (int tick = 0; tick < 10; ++tick) {
        page->testTimerTick();
        countdown << child<QLabel>("soundCountdown")->text();
    }
    QCOMPARE(countdown, QStringList({ "10", "9", "8", "7", "6", "5", "4", "3", "2", "1" }));
    QCOMPARE(plays, QStringList(10, wav));
    QVERIFY(page->testRunning());
    // With the count exhausted, the eleventh tick plays nothing and ends the test, calling the
    // stop callback once and clearing the label.
    page->testTimerTick(); // the eleventh tick ends the test as STOP does
    QCOMPARE(plays.size(), 10);
    QVERIFY(!page->testRunning());
    QVERIFY(play->isEnabled());
    QVERIFY(delay->isEnabled());
    QVERIFY(!stop->isEnabled());
    QCOMPARE(child<QLabel>("soundCountdown")->text(), QString());
    QCOMPARE(stops, 1);

    // STOP part way.
    play->click();
    // Two more ticks give two more plays: 10 + 2 = 12, and STOP then ends the run early.
    page->testTimerTick();
    page->testTimerTick();
    stop->click();
    QCOMPARE(plays.size(), 12);
    QVERIFY(!page->testRunning());
    QVERIFY(play->isEnabled());
    QVERIFY(m_prompt->asked.isEmpty());
}

void SettingsPagesTest::soundTestNeedsAFile()
{
    createWindow();
    SoundPage *page = m_window->soundPage();
    int plays = 0;
    page->setPlayer([&](const QString &) { ++plays; }, [] {});
    show(SettingsWindow::Page::Sound);
    child<QCheckBox>("cb_sound_file1")->setChecked(true);
    // This file was never created, so it does not exist.
    child<QLineEdit>("fil_sound_file")->setText(m_dir->filePath("neni.wav"));
    // Called directly, since the PLAY button stays disabled while the file is missing.
    page->play();
    QCOMPARE(m_prompt->texts(), QStringList { "Zvolený wav soubor není platný, zvuk nelze přehrát !" });
    QCOMPARE(m_prompt->captions(), QStringList { "Neplatný soubor" });
    // One warning and no play at all.
    QCOMPARE(int(m_prompt->asked.first().icon), int(Prompt::Icon::Warning));
    QVERIFY(!page->testRunning());
    QCOMPARE(plays, 0);
}

void SettingsPagesTest::newPasswordDialog_data()
{
    // Message is the one prompt text expected after confirming; result is the dialog code, with -1
    // meaning it stays open.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<int>("result"); // -1: stays open
    QTest::addColumn<QString>("password");
    // Three characters are refused even when both fields match; the minimum is four.
    QTest::newRow("three characters") << "abc"
                                      << "abc"
                                      << "Heslo musí obsahovat nejméně 4 znaky!!\rOpakujete prosím zadání" << -1 << "";
    QTest::newRow("mismatch") << "abcd"
                              << "abcx"
                              << "Zadané hesla si neodpovídají!!\rOpakujete prosím zadání" << -1 << "";
    // Confirming with both fields empty rejects the dialog without any message.
    QTest::newRow("both empty") << ""
                                << ""
                                << "" << int(QDialog::Rejected) << "";
    // The fields differ only in their outer spaces; after trimming they match and the trimmed text
    // is the password.
    QTest::newRow("accepted, trimmed") << " brana 7 "
                                       << "brana 7"
                                       << "" << int(QDialog::Accepted) << "brana 7";
}

// Typed as an operator types: Enter moves to the second field and there confirms.
void SettingsPagesTest::newPasswordDialog()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    QFETCH(int, result);
    QFETCH(QString, password);
    // Built directly, with no settings window; its messages still reach the scripted prompt.
    NewPasswordDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Nastavení hesla"));
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *a = dialog.findChild<QLineEdit *>("newPassword");
    auto *b = dialog.findChild<QLineEdit *>("newPasswordAgain");
    // Both fields hide what is typed.
    QCOMPARE(a->echoMode(), QLineEdit::Password);
    QCOMPARE(b->echoMode(), QLineEdit::Password);
    a->setFocus();
    QTest::keyClicks(a, first);
    // Enter in the first field moves focus to the second and Shift+Enter moves it back; only Enter
    // in the second field confirms.
    QTest::keyClick(a, Qt::Key_Return);
    QVERIFY(b->hasFocus());
    QTest::keyClick(b, Qt::Key_Return, Qt::ShiftModifier); // back
    QVERIFY(a->hasFocus());
    QTest::keyClick(a, Qt::Key_Return);
    QTest::keyClicks(b, second);
    QTest::keyClick(b, Qt::Key_Return);
    QCOMPARE(m_prompt->texts(), message.isEmpty() ? QStringList() : QStringList { message });
    // A refused entry clears both fields and leaves the dialog open without finishing.
    if (result < 0) {
        QVERIFY(dialog.isVisible());
        QCOMPARE(a->text(), QString());
        QCOMPARE(b->text(), QString());
        QVERIFY(finished.isEmpty());
    } else {
        QCOMPARE(finished.size(), 1);
        // The finished signal carries the dialog's result code.
        QCOMPARE(finished.first().first().toInt(), result);
        QCOMPARE(dialog.password(), password);
    }
}

void SettingsPagesTest::lockAndUnlock()
{
    createWindow();
    PasswordsPage *page = m_window->passwordsPage();
    QStringList typed; // answers of the unlock dialog, in order
    int unlockAsked = 0;
    int newAsked = 0;
    // The first asker stands in for the unlock dialog and hands out the queued answers, returning
    // nullopt like Esc once the queue is empty; the second always supplies the new password
    // "brana".
    page->setAskers(
        [&]() -> std::optional<QString> {
            ++unlockAsked;
            if (typed.isEmpty())
                return std::nullopt;
            return typed.takeFirst();
        },
        [&]() -> std::optional<QString> {
            ++newAsked;
            return QStringLiteral("brana");
        });
    QSignalSpy changed(m_window.get(), &SettingsWindow::sectionLockChanged);
    show(SettingsWindow::Page::Passwords);
    auto *protection = child<QCheckBox>("cb_heslo");
    auto *list = child<QListWidget>("sections");
    auto *lockButton = child<QPushButton>("lockButton");

    // Switching protection on shows the section list with every section ticked.
    protection->setChecked(true);
    QVERIFY(child<QGroupBox>("sectionGroup")->isVisible());
    for (int i = 0; i < SectionLock::kSections; ++i)
        QCOMPARE(list->item(i)->checkState(), Qt::Checked);
    QCOMPARE(list->item(4)->text(), QStringLiteral("Historie - seznam všech závodů"));
    // After clearing every section, locking refuses with a message and nothing is locked.
    button("Zrušit vše")->click();
    QCOMPARE(lockButton->text(), QStringLiteral("Zamknout"));
    lockButton->click();
    QCOMPARE(m_prompt->texts(), QStringList { "Není nastavena žádná sekce pro zamknutí!" });
    QCOMPARE(m_prompt->captions(), QStringList { "Žádné sekce pro zamknutí" });
    QVERIFY(!m_window->sectionLock().locked());

    // Ticking a section without a password asks for one, and the password is written at once.
    list->item(1)->setCheckState(Qt::Checked);
    list->item(4)->setCheckState(Qt::Checked);
    QCOMPARE(newAsked, 1);
    QVERIFY(QFile::exists(lockFile()));
    lockButton->click();
    QVERIFY(m_window->sectionLock().locked());
    QCOMPARE(lockButton->text(), QStringLiteral("Odemknout"));
    QVERIFY(!list->isEnabled());
    QVERIFY(!protection->isEnabled());
    QVERIFY(!button("Nastavit heslo")->isEnabled());
    // Only sections 1 and 4 are ticked: Statistics is locked, Settings is not.
    QVERIFY(m_window->sectionLock().sectionLocked(SectionLock::Statistics));
    QVERIFY(!m_window->sectionLock().sectionLocked(SectionLock::Settings));

    // During a race the button does nothing.
    m_window->setRaceRunning(true);
    m_window->pressLockButton();
    QCOMPARE(unlockAsked, 0);
    m_window->setRaceRunning(false);
    // Shown again so that the clicks below act on a visible page.
    show(SettingsWindow::Page::Passwords);

    // A wrong password, then even the right one before the wait is over, then the right one.
    m_prompt->clear();
    typed << "spatne"
          << "brana";
    lockButton->click();
    // A wrong answer gives the error and keeps the lock; "brana" stays queued for later.
    QCOMPARE(m_prompt->texts(), QStringList { "Zadané heslo je chybné!!" });
    QCOMPARE(m_prompt->captions(), QStringList { "Neplatné heslo" });
    QVERIFY(m_window->sectionLock().locked());
    // After advance(400) the wait has not passed: the click is refused without asking, and a
    // second message gives the remaining time as 1 s.
    m_clock->advance(400);
    lockButton->click();
    QCOMPARE(unlockAsked, 1); // not even asked
    QCOMPARE(m_prompt->asked.size(), 2);
    QVERIFY(m_prompt->texts().last().contains("za 1 s"));
    // After another 600 the try goes through, takes "brana" from the queue and unlocks.
    m_clock->advance(600);
    lockButton->click();
    QCOMPARE(unlockAsked, 2);
    QVERIFY(!m_window->sectionLock().locked());
    QCOMPARE(lockButton->text(), QStringLiteral("Zamknout"));
    QVERIFY(list->isEnabled());

    // Esc in the unlock dialog abandons.
    lockButton->click();
    QVERIFY(m_window->sectionLock().locked());
    lockButton->click();
    QCOMPARE(unlockAsked, 3);
    QVERIFY(m_window->sectionLock().locked());
    QVERIFY(changed.size() >= 4);
}

// Sections and the switch reach the file by OK or Použít; the next start reads them locked.
void SettingsPagesTest::lockSettingsWrittenByOkOnly()
{
    createWindow();
    // Unlocking is always abandoned here; a new password is always "heslo1".
    m_window->passwordsPage()->setAskers(
        [] { return std::optional<QString>(); }, [] { return std::optional<QString>(QStringLiteral("heslo1")); });
    show(SettingsWindow::Page::Passwords);
    child<QCheckBox>("cb_heslo")->setChecked(true);
    // Returns true because the asker supplied a password.
    QVERIFY(m_window->passwordsPage()->setNewPassword());
    button("Zrušit vše")->click();
    auto *list = child<QListWidget>("sections");
    list->item(0)->setCheckState(Qt::Checked);
    // Written at once with the password: every section still ticked as at switching on.
    IniFile atOnce(lockFile());
    QVERIFY(atOnce.load());
    // The immediate write made with the password still shows section 4 ticked, as all sections
    // were at switching on; clearing them and ticking 0 has not reached the file.
    QCOMPARE(atOnce.readString("QK", "4"), QStringLiteral("1"));
    // Storno leaves the file as it was; the reload's result is not checked, since the file was
    // loaded a moment before.
    button("&Storno")->click();
    atOnce.load();
    QCOMPARE(atOnce.readString("QK", "4"), QStringLiteral("1"));

    show(SettingsWindow::Page::Passwords);
    // OK writes the sections as now ticked: only 0 is on, 4 is off.
    button("&OK")->click();
    IniFile ini(lockFile());
    QVERIFY(ini.load());
    QCOMPARE(ini.readString("QK", "0"), QStringLiteral("1"));
    QCOMPARE(ini.readString("QK", "4"), QStringLiteral("0"));
    // The stored password entry must not hold the plain text.
    QVERIFY(!ini.readString("QK", "pass").contains("heslo1"));

    // A new SectionLock reading only the file stands in for the next program start and must come
    // up locked.
    SectionLock restarted;
    restarted.load(lockFile());
    QVERIFY(restarted.locked());
    QVERIFY(restarted.sectionLocked(SectionLock::Settings));
    QVERIFY(!restarted.sectionLocked(SectionLock::History));

    // Protection off and OK: the file goes, and the next start is unprotected.
    show(SettingsWindow::Page::Passwords);
    // Turning protection off hides the section group, and Použít alone removes the lock file.
    child<QCheckBox>("cb_heslo")->setChecked(false);
    QVERIFY(child<QGroupBox>("sectionGroup")->isHidden());
    button("Použít")->click();
    QVERIFY(!QFile::exists(lockFile()));
}

void SettingsPagesTest::backupButton()
{
    {
        // A 300000-byte database file whose bytes are derived from their index, so its content
        // does not repeat.
        QFile f(Paths::data2() + "lapora.sqlite");
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray bytes(300000, Qt::Uninitialized);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) ^ (i >> 5));
        f.write(bytes);
    }
    createWindow();
    show(SettingsWindow::Page::Database);
    BackupPane *pane = m_window->backupPane();
    QSignalSpy finished(pane, &BackupPane::finished);
    button("Zálohovat")->click();
    // Checked right after the click: the pane is running and a visible top-level window named
    // "backupWait" is showing.
    QVERIFY(pane->running());
    bool waitShown = false;
    for (QWidget *w : QApplication::topLevelWidgets())
        waitShown |= w->objectName() == "backupWait" && w->isVisible();
    QVERIFY(waitShown);
    // QTRY_COMPARE runs the event loop until the pane reports finishing or the default timeout
    // passes.
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    const QString archive = Paths::root() + "ZALOHY/DATA.ZIP";
    QVERIFY(QFile::exists(archive));
    // The label must carry a size after its prefix.
    QVERIFY(child<QLabel>("archiveSize")->text().startsWith("Velikost archivu: "));
    QVERIFY(child<QLabel>("archiveSize")->text().size() > QStringLiteral("Velikost archivu: ").size());
    QVERIFY(m_prompt->asked.isEmpty());

    // The new archive cannot be written: the message, and the archive there is stays.
    QFile old(archive);
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();
    // A directory occupying the DATA_.ZIP name makes the second backup fail, and the existing
    // DATA.ZIP must come through byte for byte.
    QVERIFY(QDir().mkpath(Paths::root() + "ZALOHY/DATA_.ZIP")); // a folder in the way
    button("Zálohovat")->click();
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(finished.last().first().toBool(), false);
    // The backup failure is the only prompt of this test, captioned "Chyba".
    QCOMPARE(m_prompt->captions(), QStringList { "Chyba" });
    QVERIFY(m_prompt->texts().first().startsWith("Datové soubory se nepovedlo zazálohovat\r"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), before);
    // After a failed backup the button is usable again.
    QVERIFY(button("Zálohovat")->isEnabled());
}

// QTEST_MAIN supplies main and the QApplication that the widgets need; the moc include is required
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(SettingsPagesTest)
#include "tst_ui_settingspages.moc"
