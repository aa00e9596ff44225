/*
 * Drives the settings window through its widgets on a temporary data root and checks what reaches
 * memory, the ini files and the window's signals. init rebuilds a settings store, a track manager,
 * a ramp link and the window before every test function, and wires the hardware page both ways:
 * the window's applied signal runs HardwarePage::apply, and the page's programSettingsEdited runs
 * SettingsWindow::applyProgramSettings. Each test opens a page with prepareToShow and then show,
 * edits controls found by object name through child() or buttons found by caption through
 * button(), then commits or closes. It then compares the live objects with what storedLaps,
 * storedPrintFlag and the file readers read back. The ScriptedPrompt collects every message, so
 * tests can assert which warnings appeared and in what order.
 */
#include "common/inifile.h"
#include "common/paths.h"
#include "ramp/hardwareconfig.h"
#include "ramp/linkstate.h"
#include "ramp/ramplink.h"
#include "ramp/ui/hardwarepage.h"
#include "settings/programlinksettings.h"
#include "settings/programsettings.h"
#include "settings/programsettingsstore.h"
#include "settings/trackmanager.h"
#include "settings/ui/settingswindow.h"
#include "support/scriptedprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The settings window on a data root of its own, with scripted prompts, and its hardware page
// wired to a ramp link as the application wires it.
class SettingsWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pagesInOrder();
    void closing_data();
    void closing();
    void trackChosenThenCancelled();
    void trackTypedThenOk();
    void okDuringARaceKeepsTheTrack();
    void raceHidesPages();
    void receiverPanelOnlyWhenChanged();
    void zeroDurationFromField();
    void optionalFieldsFollowTheirFlags();
    void zeroAutostartPause();
    void duplicateDriverName();
    void stableDeviceOffered();

private:
    // Searches all descendants of the window by object name; on a miss it warns with the name and
    // returns null, which callers dereference directly.
    template <typename T> T *child(const char *name) const
    {
        T *w = m_window->findChild<T *>(QLatin1String(name));
        if (!w)
            qWarning("no control %s", name);
        return w;
    }
    // Captions are compared exactly, mnemonic ampersand included, so "&OK" and "OK" are different
    // buttons.
    QPushButton *button(const QString &text) const;
    // Reads the track file from disk rather than the manager, so it sees only committed laps; -1
    // means the track has no "kola" key there.
    int storedLaps(const QString &track) const;
    // Defaults to true, so a false result proves that false was actually written to the program
    // file.
    bool storedPrintFlag() const;

    // Owns the data root that Paths points to; a new directory per test function keeps the files
    // of one test away from the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedPrompt> m_prompt;
    std::unique_ptr<ProgramSettingsStore> m_store;
    // Points into the store, so it follows every change the window makes to the current program
    // settings without reloading.
    const ProgramSettings *m_settings = nullptr; // m_store->current()
    std::unique_ptr<ProgramLinkSettings> m_linkSettings;
    std::unique_ptr<TrackManager> m_tracks;
    // m_hardware and m_linkState are declared before m_link, which holds references to them;
    // reverse destruction order removes the link first.
    HardwareConfig m_hardware;
    LinkState m_linkState;
    std::unique_ptr<RampLink> m_link;
    std::unique_ptr<SettingsWindow> m_window;
    // Not owned here: after setHardwarePage it is a descendant of the window's Hardware tab
    // (pagesInOrder checks this), so Qt deletes it with the window.
    HardwarePage *m_hardwarePage = nullptr;
};

// Runs before every test function; each member is rebuilt, so no test depends on what an earlier
// one stored or edited.
void SettingsWindowTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Must come before the store and the track manager, which take their file paths from Paths.
    Paths::init(m_dir->path());
    m_prompt.reset();
    m_prompt = std::make_unique<ScriptedPrompt>();
    m_store = std::make_unique<ProgramSettingsStore>(Paths::programIni());
    m_store->load();
    m_settings = &m_store->current();
    m_tracks = std::make_unique<TrackManager>();
    m_tracks->loadAtStartup();
    m_hardware = HardwareConfig();
    // Ramp 0 starts active and carrying data; closing() moves the data role to ramp 1 to see
    // whether the link takes the change.
    m_hardware.Rampa[0].Aktivni = true;
    m_hardware.Rampa[0].ProData = true;
    m_linkState = LinkState();
    m_linkSettings = std::make_unique<ProgramLinkSettings>(*m_settings);
    m_link = std::make_unique<RampLink>(m_hardware, m_linkState, *m_linkSettings, LinkTimer::Mode::Manual);
    m_window = std::make_unique<SettingsWindow>(*m_store, *m_tracks);
    // hwIni does not exist yet; closing() expects it to appear only after a commit.
    m_hardwarePage = new HardwarePage(*m_link, *m_settings, Paths::hwIni());
    m_window->setHardwarePage(m_hardwarePage);
    connect(m_window.get(), &SettingsWindow::applied, m_hardwarePage, &HardwarePage::apply);
    connect(
        m_hardwarePage, &HardwarePage::programSettingsEdited, m_window.get(), &SettingsWindow::applyProgramSettings);
}

// The window goes first because its hardware page holds a reference to m_link.
void SettingsWindowTest::cleanup()
{
    m_window.reset();
    m_link.reset();
    m_tracks.reset();
    m_prompt.reset();
}

QPushButton *SettingsWindowTest::button(const QString &text) const
{
    for (QPushButton *b : m_window->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    qWarning("no button %s", qPrintable(text));
    return nullptr;
}

int SettingsWindowTest::storedLaps(const QString &track) const
{
    IniFile ini(Paths::trackIni());
    ini.load();
    return ini.readInt(track, QStringLiteral("kola"), -1);
}

bool SettingsWindowTest::storedPrintFlag() const
{
    IniFile ini(Paths::programIni());
    ini.load();
    return ini.readBool(QStringLiteral("Global"), QStringLiteral("ch_tisk_vysl"), true);
}

// Tab order follows the Page enum, so int(Page::Hardware) doubles as the tab index used below; the
// titles are compared with their trailing blanks as they stand.
void SettingsWindowTest::pagesInOrder()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Nastavení "));
    auto *tabs = m_window->findChild<QTabWidget *>();
    QVERIFY(tabs);
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles.append(tabs->tabText(i));
    QCOMPARE(titles,
        QStringList({ "Globální ", "Hardware", "Tratě", "Databáze ", "Zvuky", "Hesla", "TOP 10 Tabulka", "TCP Servery",
            "Centrální archiv", "Externí program" }));
    QCOMPARE(button("&OK")->toolTip(), QStringLiteral("Uloží změny"));
    QCOMPARE(button("Použít")->toolTip(), QStringLiteral("Aktualizuje změny"));
    QCOMPARE(button("&Storno")->toolTip(), QStringLiteral("Storno "));

    QCOMPARE(tabs->widget(int(SettingsWindow::Page::Hardware))->findChild<HardwarePage *>(), m_hardwarePage);
}

// One row per way of leaving the window; only OK and Použít commit, and only Použít leaves the
// window open. Example: "Storno" expects 2000 laps stored and in memory and no applied signal.
void SettingsWindowTest::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("open"); // still open afterwards
    QTest::addColumn<int>("storedLaps"); // in the track file
    QTest::addColumn<int>("laps"); // of the current track in memory
    QTest::addColumn<int>("appliedCount");

    // Opening with an empty list saves the current track (2000 laps) first. Whatever is not
    // committed is dropped, also when a starting race closes the window.
    QTest::newRow("OK") << "ok" << false << 33 << 33 << 1;
    QTest::newRow("Použít") << "apply" << true << 33 << 33 << 1;
    QTest::newRow("Storno") << "storno" << false << 2000 << 2000 << 0;
    QTest::newRow("Esc") << "esc" << false << 2000 << 2000 << 0;
    QTest::newRow("close box") << "close" << false << 2000 << 2000 << 0;
    QTest::newRow("automatic start") << "autostart" << false << 2000 << 2000 << 0;
}

void SettingsWindowTest::closing()
{
    QFETCH(QString, how);
    QFETCH(bool, open);
    QFETCH(int, storedLaps);
    QFETCH(int, laps);
    QFETCH(int, appliedCount);

    // What a race and the link read: the current track and the inventory themselves.
    const TrackSettings &raceTrack = m_tracks->current();
    const HardwareConfig &linkHardware = m_link->hardware();
    QSignalSpy applied(m_window.get(), &SettingsWindow::applied);
    QSignalSpy switched(m_window.get(), &SettingsWindow::trackSwitched);
    QSignalSpy statusBar(m_link.get(), &RampLink::statusBarChanged);
    // Loads the link's inventory into the page so the edits below start from ramp 0 carrying data.
    m_hardwarePage->reload();
    m_window->prepareToShow(SettingsWindow::Page::Tracks);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_window->currentPage(), SettingsWindow::Page::Tracks);

    child<QSpinBox>("kola")->setValue(33);
    child<QCheckBox>("ch_tisk_vysl")->setChecked(false);
    m_hardwarePage->clickRampCell(1, HardwarePage::RampData); // the lap ramp moves to ramp 2
    child<QSpinBox>("ED_MajakTime")->setValue(45);
    // Program settings are in effect at once; track and hardware edits wait for OK/Použít.
    QCOMPARE(m_settings->ch_tisk_vysl, false);
    QCOMPARE(m_settings->ED_MajakTime, 45);
    QCOMPARE(raceTrack.kola, 2000);
    QVERIFY(linkHardware.Rampa[0].ProData);
    QVERIFY(!linkHardware.Rampa[1].Aktivni);
    QVERIFY(statusBar.isEmpty());

    // Picks one of the six ways of leaving, as named in the data row.
    if (how == "ok")
        button("&OK")->click();
    else if (how == "apply")
        button("Použít")->click();
    else if (how == "storno")
        button("&Storno")->click();
    else if (how == "esc")
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
    else if (how == "close")
        m_window->close();
    else
        m_window->closeForAutostart();

    // OK and Použít each emit applied once, so a count above zero identifies the committing rows.
    const bool committed = appliedCount > 0;
    QCOMPARE(m_window->isVisible(), open);
    QCOMPARE(this->storedLaps(QStringLiteral("Výchozí")), storedLaps);
    QCOMPARE(raceTrack.kola, laps);
    QCOMPARE(applied.size(), appliedCount);
    // The lap count is a change of track for the main window, but only OK and Apply say so.
    QCOMPARE(switched.size(), appliedCount);
    // The link takes the inventory only from OK and Apply, redraws the status bar for it and
    // the file follows.
    QCOMPARE(linkHardware.Rampa[1].ProData, committed);
    QCOMPARE(linkHardware.Rampa[1].Aktivni, committed);
    // Committing moves the data role, so ramp 0 loses ProData exactly when ramp 1 gains it.
    QCOMPARE(linkHardware.Rampa[0].ProData, !committed);
    QCOMPARE(statusBar.isEmpty(), !committed);
    // The hardware file is written only by a commit; the uncommitted rows leave it absent.
    QCOMPARE(QFileInfo::exists(Paths::hwIni()), committed);
    if (committed) {
        const HardwareConfig stored = loadHardwareConfig(Paths::hwIni());
        QVERIFY(stored.Rampa[1].ProData && !stored.Rampa[0].ProData);
    }
    // The next opening shows the inventory in effect.
    m_hardwarePage->reload();
    // reload drops the page's uncommitted edits, so after Storno the page again matches ramp 0
    // carrying data.
    QVERIFY(m_hardwarePage->edited() == linkHardware);
    // Program settings reach the file at every close, and by Apply.
    QCOMPARE(storedPrintFlag(), false);
    QCOMPARE(m_settings->ch_tisk_vysl, false);
    QCOMPARE(readProgramSettings(Paths::programIni()).ED_MajakTime, 45);
    // No way of leaving the window asks the user anything here.
    QVERIFY(m_prompt->asked.isEmpty());
}

// Seeds two tracks on disk and a list naming both, then reloads the manager so "Výchozí" is
// current with 20 laps.
void SettingsWindowTest::trackChosenThenCancelled()
{
    {
        IniFile ini(Paths::trackIni());
        ini.writeInt(QStringLiteral("Hala"), QStringLiteral("kola"), 12);
        ini.writeInt(QStringLiteral("Výchozí"), QStringLiteral("kola"), 20);
        QVERIFY(ini.save());
    }
    TrackList::save(Paths::windowsIni(), { "Výchozí", "Hala" });
    m_tracks->loadAtStartup();
    QSignalSpy switched(m_window.get(), &SettingsWindow::trackSwitched);
    m_window->prepareToShow(SettingsWindow::Page::Tracks);
    m_window->show();

    auto *box = child<QComboBox>("CB_trate");
    QCOMPARE(box->count(), 2);
    // Choosing a track swaps the edited track to "Hala" and loads its 12 laps into the field; the
    // current track is untouched.
    box->setCurrentIndex(1);
    QCOMPARE(m_tracks->editedName(), QStringLiteral("Hala"));
    QCOMPARE(child<QSpinBox>("kola")->value(), 12);
    child<QSpinBox>("kola")->setValue(13);
    // The page shows the chosen track; the current one stays until OK/Použít.
    QCOMPARE(m_tracks->currentName(), QStringLiteral("Výchozí"));
    QCOMPARE(m_tracks->current().kola, 20);
    QCOMPARE(TrackList::currentName(Paths::programIni()), QStringLiteral("Výchozí"));

    // Storno discards both the choice and the edit to 13: "Hala" keeps 12 on disk and no
    // trackSwitched is emitted.
    button("&Storno")->click();
    QCOMPARE(m_tracks->currentName(), QStringLiteral("Výchozí"));
    QCOMPARE(m_tracks->current().kola, 20);
    QCOMPARE(TrackList::currentName(Paths::programIni()), QStringLiteral("Výchozí"));
    QCOMPARE(storedLaps(QStringLiteral("Hala")), 12);
    QCOMPARE(switched.size(), 0);
}

// A typed name not in the list becomes the edited track; OK appends it to the list, saves its
// section, makes it current and records it in the program file.
void SettingsWindowTest::trackTypedThenOk()
{
    QSignalSpy switched(m_window.get(), &SettingsWindow::trackSwitched);
    m_window->prepareToShow(SettingsWindow::Page::Tracks);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto *box = child<QComboBox>("CB_trate");
    // Selecting all first makes the typed text replace the existing name rather than append to it.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("Nova hala"));
    QCOMPARE(box->currentText(), QStringLiteral("Nova hala")); // the blank survives typing
    QCOMPARE(m_tracks->editedName(), QStringLiteral("Nova hala"));
    child<QSpinBox>("minuty")->setValue(7);
    QCOMPARE(m_tracks->currentName(), QStringLiteral("Výchozí"));

    button("&OK")->click();
    QCOMPARE(m_tracks->trackList(), QStringList({ "Výchozí", "Nova hala" }));
    QCOMPARE(switched.size(), 1);
    TrackSettings saved;
    TrackFile(Paths::trackIni()).load(QStringLiteral("Nova hala"), saved);
    QCOMPARE(saved.minuty, 7);
    QCOMPARE(m_tracks->currentName(), QStringLiteral("Nova hala"));
    QCOMPARE(m_tracks->current().minuty, 7);
    QCOMPARE(TrackList::currentName(Paths::programIni()), QStringLiteral("Nova hala"));
}

// During a race, Použít and OK still emit applied and commit hardware, but track edits are neither
// applied nor saved; after the race the same page commits again.
void SettingsWindowTest::okDuringARaceKeepsTheTrack()
{
    // A non-empty list means opening does not save the current track first, so a stored lap count
    // of -1 proves nothing reached the file.
    TrackList::save(Paths::windowsIni(), { "Výchozí" });
    m_tracks->loadAtStartup();
    const TrackSettings &raceTrack = m_tracks->current();
    QSignalSpy applied(m_window.get(), &SettingsWindow::applied);
    QSignalSpy switched(m_window.get(), &SettingsWindow::trackSwitched);
    m_hardwarePage->reload();
    m_window->prepareToShow(SettingsWindow::Page::Tracks);
    m_window->show();
    child<QSpinBox>("kola")->setValue(33);
    child<QCheckBox>("ch_kola_limit_ignore")->setChecked(true);
    // A race starts while the window shows (it is not closed for a start by the button).
    m_window->setRaceRunning(true);
    // Ramp 2 was inactive; its becoming active after OK shows that hardware edits still commit
    // during a race.
    m_hardwarePage->spaceOnRampCell(2, HardwarePage::RampAktivni); // hardware may still change

    button("Použít")->click();
    button("&OK")->click();
    QCOMPARE(raceTrack.kola, 2000);
    QVERIFY(!raceTrack.ch_kola_limit_ignore);
    QCOMPARE(storedLaps(QStringLiteral("Výchozí")), -1);
    QCOMPARE(switched.size(), 0);
    QCOMPARE(applied.size(), 2);
    QVERIFY(m_link->hardware().Rampa[2].Aktivni);
    QVERIFY(m_prompt->asked.isEmpty());

    // After the race the page commits again.
    m_window->setRaceRunning(false);
    m_window->prepareToShow(SettingsWindow::Page::Tracks);
    m_window->show();
    // Reopening shows the current track's 2000 laps; the 33 typed during the race was dropped.
    QCOMPARE(child<QSpinBox>("kola")->value(), 2000);
    child<QSpinBox>("kola")->setValue(34);
    button("&OK")->click();
    QCOMPARE(raceTrack.kola, 34);
    QCOMPARE(storedLaps(QStringLiteral("Výchozí")), 34);
}

// While a race runs, five pages are hidden and prepareToShow falls back to Hardware for a hidden
// page; the second argument of setRaceRunning only selects the heading text.
void SettingsWindowTest::raceHidesPages()
{
    using Page = SettingsWindow::Page;
    m_window->setRaceRunning(true, false);
    QCOMPARE(m_window->heading(), QStringLiteral("Během závodu lze měnit pouze nastavení HW"));
    for (Page page : { Page::Global, Page::Tracks, Page::Database, Page::Sound, Page::Passwords })
        QVERIFY(!m_window->isPageVisible(page));
    for (Page page : { Page::Hardware, Page::Top10, Page::Tcp, Page::Central, Page::External })
        QVERIFY(m_window->isPageVisible(page));
    m_window->prepareToShow(Page::Tracks);
    QCOMPARE(m_window->currentPage(), Page::Hardware);
    m_window->prepareToShow(Page::Tcp);
    QCOMPARE(m_window->currentPage(), Page::Tcp);

    m_window->setRaceRunning(true, true);
    QCOMPARE(m_window->heading(), QStringLiteral("Během závodu lze měnit pouze některé nastavení HW"));

    m_window->setRaceRunning(false);
    QCOMPARE(m_window->heading(), QStringLiteral("Nastavení"));
    // The loop relies on Page values running from 0 to External without gaps.
    for (int page = 0; page <= int(Page::External); ++page)
        QVERIFY(m_window->isPageVisible(Page(page)));
}

// receiverPanelChanged fires on OK only when Ch_panel actually changed, and carries the new state
// as its first argument.
void SettingsWindowTest::receiverPanelOnlyWhenChanged()
{
    QSignalSpy panel(m_window.get(), &SettingsWindow::receiverPanelChanged);
    m_window->prepareToShow(SettingsWindow::Page::Global);
    m_window->show();
    button("&OK")->click();
    QCOMPARE(panel.size(), 0);

    m_window->prepareToShow(SettingsWindow::Page::Global);
    m_window->show();
    child<QCheckBox>("Ch_panel")->setChecked(false);
    button("&OK")->click();
    QCOMPARE(panel.size(), 1);
    QCOMPARE(panel.first().first().toBool(), false);
}

// Hours start at 0, so minutes 0 with seconds 1 is still valid; seconds 0 then makes 00:00:00,
// which is refused with a prompt and reset to 10 seconds.
void SettingsWindowTest::zeroDurationFromField()
{
    m_window->prepareToShow(SettingsWindow::Page::Tracks);
    m_window->show();
    auto *minutes = child<QSpinBox>("minuty");
    child<QSpinBox>("sekundy")->setValue(1);
    minutes->setValue(0);
    QVERIFY(m_prompt->asked.isEmpty());
    child<QSpinBox>("sekundy")->setValue(0);
    QCOMPARE(m_prompt->texts(), QStringList { "Nelze zadat 00:00:00 interval!!" });
    QCOMPARE(child<QSpinBox>("sekundy")->value(), 10);
    QCOMPARE(child<QLabel>("duration")->text(), QStringLiteral("00:00:10"));
    QCOMPARE(m_tracks->edited().duration(), lapora::hms(0, 0, 10));

    // The preset sets 01:00:00, zeroing seconds without a new prompt since the result is not zero.
    button("1 hodina")->click();
    QCOMPARE(child<QLabel>("duration")->text(), QStringLiteral("01:00:00"));
    QCOMPARE(child<QSpinBox>("sekundy")->value(), 0);
    QCOMPARE(m_prompt->asked.size(), 1);

    // The virtual duration is checked the same way.
    child<QCheckBox>("Ch_report_kamoflage")->setChecked(true);
    // Copies the real duration into the virtual fields, so hours become 1; setting them to 0 is
    // refused and restored to 1 with a second prompt.
    button("-->")->click();
    QCOMPARE(child<QLabel>("virtualDuration")->text(), QStringLiteral("01:00:00"));
    child<QSpinBox>("hodiny_kamoflage")->setValue(0);
    QCOMPARE(m_prompt->asked.size(), 2);
    QCOMPARE(child<QSpinBox>("hodiny_kamoflage")->value(), 1);
}

// Each group of fields is hidden until its flag is checked; the flag also reaches the edited track
// at once.
void SettingsWindowTest::optionalFieldsFollowTheirFlags()
{
    m_window->prepareToShow(SettingsWindow::Page::Tracks);
    m_window->show();
    auto *virtualFields = child<QWidget>("virtualDurationFields");
    auto *minimumLap = child<QWidget>("minimumLapFields");
    QVERIFY(virtualFields->isHidden());
    QVERIFY(minimumLap->isHidden());
    child<QCheckBox>("Ch_report_kamoflage")->setChecked(true);
    child<QCheckBox>("ch_kola_limit_ignore")->setChecked(true);
    QVERIFY(!virtualFields->isHidden());
    QVERIFY(!minimumLap->isHidden());
    QCOMPARE(m_tracks->edited().Ch_report_kamoflage, true);

    child<QSpinBox>("kola")->setValue(20);
    child<QSpinBox>("metry")->setValue(385);
    // 20 laps times 385 metres is 7700 metres, shown with a decimal comma and a trailing blank.
    QCOMPARE(child<QLabel>("distance")->text(), QStringLiteral("7,7 Km "));
}

// The pause label shows only with Ch_autostart checked and starts at 1:00; a zero pause is not
// checked when it is entered, only when a watched field changes.
void SettingsWindowTest::zeroAutostartPause()
{
    m_window->prepareToShow(SettingsWindow::Page::Global);
    m_window->show();
    auto *pause = child<QLabel>("autostartPause");
    QVERIFY(!pause->isVisible());
    child<QCheckBox>("Ch_autostart")->setChecked(true);
    QVERIFY(pause->isVisible());
    QCOMPARE(pause->text(), QStringLiteral("1:00"));

    // Minutes to zero with the seconds at zero: no message until a watched field changes.
    child<QSpinBox>("ed_autostart_minuty")->setValue(0);
    QCOMPARE(pause->text(), QStringLiteral("0:00"));
    QVERIFY(m_prompt->asked.isEmpty());
    child<QSpinBox>("ed_PITStop_MimimalniDoba")->setValue(5);
    QCOMPARE(m_prompt->texts(), QStringList { "Nelze zadat nulový interval!!" });
    QCOMPARE(m_prompt->captions(), QStringList { "POZOR" });
    // The check raises seconds from 0 to 1 and updates the live program settings as well as the
    // label.
    QCOMPARE(child<QSpinBox>("ed_autostart_sekundy")->value(), 1);
    QCOMPARE(pause->text(), QStringLiteral("0:01"));
    QCOMPARE(m_settings->ed_autostart_sekundy, 1);

    button("Upozornění !")->click();
    QCOMPARE(m_prompt->captions().last(), QStringLiteral("Upozornění"));
}

// A second "Eva" in row 5 is refused with a prompt and its cell cleared; the edited names mirror
// the table, while names for the race stay unchanged until OK.
void SettingsWindowTest::duplicateDriverName()
{
    m_window->prepareToShow(SettingsWindow::Page::Tracks);
    m_window->show();
    auto *table = child<QTableWidget>("jezdci");
    table->item(0, 0)->setText(QStringLiteral("Eva"));
    table->item(5, 0)->setText(QStringLiteral("Eva"));
    QCOMPARE(m_prompt->texts(), QStringList { "Nelze zadat dvě stejné jména!" });
    QCOMPARE(table->item(5, 0)->text(), QString());
    QCOMPARE(m_tracks->edited().names[0], QStringLiteral("Eva"));
    QCOMPARE(m_tracks->edited().names[5], QString());
    QCOMPARE(m_tracks->driverNamesForRace().first(), QString()); // a race gets the names after OK
}

// The hardware page offers the stable name of the package's udev rule: one click makes it the
// device the link opens.
void SettingsWindowTest::stableDeviceOffered()
{
    // Reached through the window because the hardware page is its descendant; one click fills the
    // text field, the program settings and the link settings derived from them.
    auto *stable = child<QPushButton>("bt_stable_device");
    QVERIFY(stable);
    QCOMPARE(stable->text(), QStringLiteral("/dev/lapora-ftdi"));
    stable->click();
    QCOMPARE(child<QLineEdit>("ed_FTDI_popis")->text(), QStringLiteral("/dev/lapora-ftdi"));
    QCOMPARE(m_settings->ed_FTDI_popis, QStringLiteral("/dev/lapora-ftdi"));
    QCOMPARE(m_linkSettings->linkSettings().adapterDescription, QStringLiteral("/dev/lapora-ftdi"));
}

// Builds a main that runs every private slot as a test function, with init before and cleanup
// after each one.
QTEST_MAIN(SettingsWindowTest)
#include "tst_ui_settingswindow.moc"
