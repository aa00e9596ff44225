/*
 * Exercises the hardware page and the TFServisStatus service panel against a real RampLink with
 * manual timers. Each test builds its own HardwareConfig, LinkState, settings and link. The page
 * edits a copy of the inventory, and only apply() hands it to the link and writes it to the given
 * ini path. ScriptedPrompt records the captions and texts of dialogs and gives the answers the
 * test sets, so tests check what the operator would be told. The service panel tests point Paths
 * at a temporary folder, and one replaces the desktop URL opener with a lambda that records URLs.
 */
#include "common/clock.h"
#include "common/paths.h"
#include "ramp/hardwareconfig.h"
#include "ramp/linkstate.h"
#include "ramp/ramplink.h"
#include "ramp/replyframes.h"
#include "ramp/ui/hardwarepage.h"
#include "ramp/ui/tfservisstatus.h"
#include "settings/programlinksettings.h"
#include "settings/programsettings.h"
#include "settings/programsettingsstore.h"
#include "support/scriptedprompt.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class RampPanelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hardwarePageRoles();
    void hardwarePageProgramSettings();
    void hardwarePageReportsAFailedWrite();
    void hardwarePageRefusesClicksDuringARace();
    void servicePanelShowsTheLink();
    void simulationUnlock();
    void servicePanelOpensFoldersThroughTheDesktop();
};

void RampPanelsTest::hardwarePageRoles()
{
    // Catches every dialog the page raises; the test ends by checking that none was shown.
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    HardwareConfig hw;
    hw.Rampa[0].Aktivni = true;
    hw.Rampa[0].ProData = true;
    ProgramSettings settings;
    LinkState state;
    ProgramLinkSettings linkSettings(settings);
    RampLink link(hw, state, linkSettings, LinkTimer::Mode::Manual);
    // The page is given the ini path but writes nothing until apply().
    HardwarePage page(link, settings, dir.filePath("hw.ini"));
    QSignalSpy statusBar(&link, &RampLink::statusBarChanged);
    // Clicking Data in row 1 moves the data role off ramp 0 and also makes ramp 1 active.
    page.clickRampCell(1, HardwarePage::RampData);
    const HardwareConfig &edited = page.edited();
    QVERIFY(!edited.Rampa[0].ProData && edited.Rampa[1].ProData && edited.Rampa[1].Aktivni);
    QCOMPARE(page.rampGrid()->item(1, HardwarePage::RampData)->checkState(), Qt::Checked);
    QCOMPARE(page.rampGrid()->item(0, HardwarePage::RampData)->checkState(), Qt::Unchecked);

    // The beacon time is shown only while the relay has the beacon role.
    QVERIFY(!page.beaconTimeShown());
    page.clickRelayCell(HardwarePage::RelayMajak);
    QVERIFY(edited.Rele.ProMajak && edited.Rele.Aktivni);
    QVERIFY(page.beaconTimeShown());
    // Switching the relay inactive also clears its beacon role.
    page.clickRelayCell(HardwarePage::RelayAktivni);
    QVERIFY(!edited.Rele.ProMajak);
    QVERIFY(!page.beaconTimeShown());
    // Semafor makes the relay active again, as the checks after apply show.
    page.clickRelayCell(HardwarePage::RelaySemafor);

    // The link polls with its own inventory until the page is applied.
    QVERIFY(hw.Rampa[0].ProData && !hw.Rampa[1].Aktivni && !hw.Rele.Aktivni);
    QVERIFY(statusBar.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath("hw.ini")));

    // apply copies the edits into the link's inventory, emits one status bar change and writes the
    // ini file.
    QVERIFY(page.apply());
    QVERIFY(!hw.Rampa[0].ProData && hw.Rampa[1].ProData && hw.Rampa[1].Aktivni);
    QVERIFY(hw.Rele.ProSemafor && hw.Rele.Aktivni);
    QCOMPARE(statusBar.size(), 1);
    const HardwareConfig stored = loadHardwareConfig(dir.filePath("hw.ini"));
    QVERIFY(stored.Rampa[1].ProData && !stored.Rampa[0].ProData && stored.Rele.ProSemafor);

    // Edits that were not applied are dropped by the next opening.
    page.clickRampCell(3, HardwarePage::RampStart);
    QVERIFY(page.edited().Rampa[3].ProStart);
    // reload takes the link's inventory again, which drops the edit from both the copy and the
    // grid.
    page.reload();
    QVERIFY(!page.edited().Rampa[3].ProStart);
    QCOMPARE(page.rampGrid()->item(3, HardwarePage::RampStart)->checkState(), Qt::Unchecked);
    QVERIFY(!hw.Rampa[3].ProStart);
    QVERIFY(prompt.asked.isEmpty());
}

void RampPanelsTest::hardwarePageProgramSettings()
{
    QTemporaryDir dir;
    HardwareConfig hw;
    ProgramSettings settings;
    // A non-default value that must survive all three edits, which shows that each edit starts
    // from the current settings.
    settings.ch_tisk_vysl = false;
    LinkState state;
    ProgramLinkSettings linkSettings(settings);
    RampLink link(hw, state, linkSettings, LinkTimer::Mode::Manual);
    HardwarePage page(link, settings, dir.filePath("hw.ini"));
    QList<ProgramSettings> edits;
    // Writing the change back into settings makes the next edit build on this one.
    connect(&page, &HardwarePage::programSettingsEdited, [&edits, &settings](const ProgramSettings &changed) {
        edits.append(changed);
        settings = changed;
    });

    page.findChild<QSpinBox *>("TX_interval")->setValue(80);
    page.findChild<QSpinBox *>("ED_MajakTime")->setValue(90);
    page.findChild<QLineEdit *>("ed_FTDI_popis")->setText(QStringLiteral("/dev/ttyUSB1"));
    // Each widget change emits exactly once.
    QCOMPARE(edits.size(), 3);
    // Each edit hands on the settings in effect with that one change.
    ProgramSettings expected;
    expected.ch_tisk_vysl = false;
    expected.TX_interval = 80;
    expected.ED_MajakTime = 90;
    expected.ed_FTDI_popis = QStringLiteral("/dev/ttyUSB1");
    QVERIFY(edits.last() == expected);
    // The first edit carries only TX_interval, so its beacon time is still 20.
    QCOMPARE(edits.first().ED_MajakTime, 20);

    // Showing the settings again is not an edit.
    settings.Max_RX_interval = 700;
    page.reload();
    QCOMPARE(edits.size(), 3);
    QCOMPARE(page.findChild<QSpinBox *>("Max_RX_interval")->value(), 700);
}

void RampPanelsTest::hardwarePageReportsAFailedWrite()
{
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    // A folder sitting at the ini path makes writing the file fail.
    QVERIFY(QDir(dir.path()).mkdir("hw.ini")); // a folder where the file should be
    HardwareConfig hw;
    ProgramSettings settings;
    LinkState state;
    ProgramLinkSettings linkSettings(settings);
    RampLink link(hw, state, linkSettings, LinkTimer::Mode::Manual);
    HardwarePage page(link, settings, dir.filePath("hw.ini"));
    page.clickRampCell(0, HardwarePage::RampStart);
    // apply reports the failed write, but the link still receives the new inventory.
    QVERIFY(!page.apply());
    // The link runs with the new inventory; the operator is told the file was not written.
    QVERIFY(hw.Rampa[0].ProStart);
    QCOMPARE(prompt.captions(), QStringList { "Chyba" });
    // The message begins with the path in native separators.
    QVERIFY(prompt.texts().first().startsWith("Soubor nastavení " + QDir::toNativeSeparators(dir.filePath("hw.ini"))));
}

void RampPanelsTest::hardwarePageRefusesClicksDuringARace()
{
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    HardwareConfig hw;
    ProgramSettings settings;
    LinkState state;
    // A race is running, so mouse clicks on the ramp grid are refused with a warning.
    state.RaceFlag = true;
    ProgramLinkSettings linkSettings(settings);
    RampLink link(hw, state, linkSettings, LinkTimer::Mode::Manual);
    HardwarePage page(link, settings, dir.filePath("hw.ini"));
    page.clickRampCell(2, HardwarePage::RampAktivni);
    QVERIFY(!page.edited().Rampa[2].Aktivni);
    QCOMPARE(prompt.texts(),
        QStringList { "Během aktivního závodu nelze měnit nastavení snímacích ramp! Nejprve "
                      "ukončete běžící závod." });
    QCOMPARE(prompt.captions(), QStringList { "Výstraha!" });
    // The space key is not refused.
    page.rampGrid()->setCurrentCell(2, HardwarePage::RampAktivni);
    QTest::keyClick(page.rampGrid(), Qt::Key_Space);
    QVERIFY(page.edited().Rampa[2].Aktivni);
    QCOMPARE(prompt.asked.size(), 1);
}

void RampPanelsTest::servicePanelShowsTheLink()
{
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    // Paths point into the temporary folder, so the store and the logs stay inside it.
    Paths::init(dir.path());
    // A manual clock set to a fixed ramp time, removed again at the end of the test.
    ManualClock clock(lapora::fromRampTime(1700000000, 0));
    Clock::install(&clock);
    HardwareConfig hw;
    hw.Rampa[0].Aktivni = true;
    ProgramSettings settings;
    LinkState state;
    ProgramLinkSettings linkSettings(settings);
    RampLink link(hw, state, linkSettings, LinkTimer::Mode::Manual);
    ProgramSettingsStore store(Paths::programIni());
    store.load();
    TFServisStatus panel(link, store);
    auto *memo = panel.findChild<QPlainTextEdit *>("R1_servis_memo");
    QVERIFY(memo);
    // Switched on before the frame is fed, so the pass below is written to the passes log.
    link.passesLog().setEnabled(true);
    ReplyDecoder::RampReply reply;
    // Status 0x02 with one pass for kart 7: the panel must show the full-buffer label and neither
    // the not-connected nor the time-not-set label.
    reply.status = 0x02;
    reply.passes.append({ 7, 8, 1700000001, 5 });
    const QByteArray frame = ReplyFrames::rampReply(1, reply);
    // The frame is fed to the link one byte at a time.
    for (const char c : frame)
        link.processByte(quint8(c));
    panel.refresh();
    QVERIFY(memo->toPlainText().contains(QStringLiteral("Rampa=1, kara=7, accu=80%")));
    QStringList shown;
    for (QLabel *label : panel.findChildren<QLabel *>()) {
        // Only labels visible within the panel count, since hidden warning labels are in the
        // widget tree too.
        if (label->isVisibleTo(&panel))
            shown.append(label->text());
    }
    QVERIFY(shown.contains(QStringLiteral("Plný bufer !")));
    QVERIFY(!shown.contains(QStringLiteral("Rampa není připojena !")));
    QVERIFY(!shown.contains(QStringLiteral("Čas není nastaven !")));
    // "Manual Enabled" of the receive timer asks first.
    QPushButton *manualRx = nullptr;
    for (QPushButton *b : panel.findChildren<QPushButton *>()) {
        // The text has a trailing space, and only the first button with that text is taken.
        if (b->text() == QStringLiteral("Manual Enabled ") && !manualRx)
            manualRx = b;
    }
    QVERIFY(manualRx);
    // Answering No leaves the timer off; answering Yes enables it.
    prompt.answer(Prompt::Button::No);
    manualRx->click();
    QVERIFY(!link.timerRx().isEnabled());
    prompt.answer(Prompt::Button::Yes);
    manualRx->click();
    QVERIFY(link.timerRx().isEnabled());
    QCOMPARE(prompt.texts().last(), QStringLiteral("Opravdu chcete ručně otevřít RX časovač"));
    QCOMPARE(prompt.captions().last(), QStringLiteral("Otevřít časovač ?"));
    Clock::install(nullptr);
}

void RampPanelsTest::simulationUnlock()
{
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    Paths::init(dir.path());
    HardwareConfig hw;
    hw.Rampa[1].Aktivni = true;
    hw.Rampa[1].ProData = true;
    ProgramSettings settings;
    LinkState state;
    ProgramLinkSettings linkSettings(settings);
    RampLink link(hw, state, linkSettings, LinkTimer::Mode::Manual);
    QList<TPrujezd> passes;
    connect(&link, &RampLink::passReceived, [&passes](const TPrujezd &p) { passes.append(p); });
    ProgramSettingsStore store(Paths::programIni());
    store.load();
    TFServisStatus panel(link, store);
    QVERIFY(!panel.simulationUnlocked());
    panel.showUnlockBox();
    // The word is compared case-sensitively after trimming, so simona fails and " Simona " passes.
    panel.unlockTextChanged(QStringLiteral("simona"));
    QVERIFY(!panel.simulationUnlocked());
    panel.unlockTextChanged(QStringLiteral(" Simona "));
    QVERIFY(panel.simulationUnlocked());
    auto *choice = panel.findChild<QComboBox *>();
    // The combo lists each ramp with its role: ramp 1 has none (N/A), and ramp 2, active with the
    // data role, shows Časy.
    QCOMPARE(choice->itemText(0), QStringLiteral("1 N/A"));
    QCOMPARE(choice->itemText(1), QStringLiteral("2 Časy"));
    choice->setCurrentIndex(1);
    panel.simulateKart(31);
    QCOMPARE(passes.size(), 1);
    QCOMPARE(int(passes[0].Rampa), 2);
    QCOMPARE(int(passes[0].Kara), 31);
    choice->setCurrentIndex(0);
    // Simulating on a ramp without a role emits no pass and warns with Chybná Rampa!.
    panel.simulateKart(5);
    QCOMPARE(passes.size(), 1);
    QCOMPARE(prompt.captions(), QStringList { "Chybná Rampa!" });
    panel.lock();
    QVERIFY(!panel.simulationUnlocked());
    // The word is a setting.
    ProgramSettings withWord = store.current();
    withWord.servicePanel.ed_servis_simulace_heslo = QStringLiteral(" Tereza ");
    // The word is stored trimmed, so a fresh store reading the same file gets Tereza.
    QVERIFY(store.apply(withWord));
    // Read back from the file, trimmed.
    ProgramSettingsStore reloaded(Paths::programIni());
    reloaded.load();
    QCOMPARE(reloaded.current().servicePanel.ed_servis_simulace_heslo, QStringLiteral("Tereza"));
    // A panel on the reloaded store accepts the new word and no longer accepts the default one.
    TFServisStatus other(link, reloaded);
    other.unlockTextChanged(QStringLiteral("Simona"));
    QVERIFY(!other.simulationUnlocked());
    other.unlockTextChanged(QStringLiteral("Tereza"));
    QVERIFY(other.simulationUnlocked());
}

void RampPanelsTest::servicePanelOpensFoldersThroughTheDesktop()
{
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    // A space in the root path checks that the opened URL still names the folder exactly.
    Paths::init(dir.path() + QStringLiteral("/data root"));
    // The log folder is removed first, so the click has to create it.
    QVERIFY(QDir(Paths::log()).removeRecursively());
    HardwareConfig hw;
    ProgramSettings settings;
    LinkState state;
    ProgramLinkSettings linkSettings(settings);
    RampLink link(hw, state, linkSettings, LinkTimer::Mode::Manual);
    ProgramSettingsStore store(Paths::programIni());
    store.load();
    TFServisStatus panel(link, store);
    QList<QUrl> opened;
    bool desktopOpens = true;
    // The panel hands each URL to this opener, and returning desktopOpens decides whether the open
    // succeeds.
    panel.setUrlOpener([&](const QUrl &url) {
        opened.append(url);
        return desktopOpens;
    });

    auto *logFolder = panel.findChild<QPushButton *>(QStringLiteral("openLogFolder"));
    QVERIFY(logFolder);
    logFolder->click();
    // The folder URL ends in a slash.
    QCOMPARE(opened, QList<QUrl>({ QUrl::fromLocalFile(dir.path() + QStringLiteral("/data root/log/")) }));
    // The folder is there to be shown even before the first line was logged.
    QVERIFY(QFileInfo(Paths::log()).isDir());
    QVERIFY(prompt.asked.isEmpty());

    // No file manager: the operator is told where the folder is.
    desktopOpens = false;
    // The URL is still offered. When opening fails, the operator gets a Chyba dialog that names
    // the folder path.
    logFolder->click();
    QCOMPARE(opened.size(), 2);
    QCOMPARE(prompt.captions(), QStringList({ QStringLiteral("Chyba") }));
    QVERIFY(prompt.texts().constFirst().contains(Paths::log()));

    // "Tisk" of the error log saves the lines and hands the file to the desktop the same way.
    desktopOpens = true;
    // One line in the error log, to be found again in the saved file.
    link.errorLog().add(QStringLiteral("CRC chyba"));
    QPushButton *printErrors = nullptr;
    // The loop keeps the last Tisk button it finds.
    for (QPushButton *b : panel.findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("Tisk"))
            printErrors = b; // the second one belongs to the error log
    }
    QVERIFY(printErrors);
    printErrors->click();
    QCOMPARE(opened.size(), 3);
    // The error log is saved as Chyby_na_portu.txt in the temp folder, and that file's URL is
    // opened.
    QCOMPARE(opened.last(), QUrl::fromLocalFile(Paths::temp() + QStringLiteral("Chyby_na_portu.txt")));
    QFile saved(opened.last().toLocalFile());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(saved.readAll()).contains(QStringLiteral("CRC chyba")));
}

QTEST_MAIN(RampPanelsTest)
#include "tst_ui_ramppanels.moc"
