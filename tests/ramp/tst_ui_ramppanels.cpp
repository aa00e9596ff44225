#include "common/clock.h"
#include "common/paths.h"
#include "ramp/hardwareconfig.h"
#include "ramp/linkstate.h"
#include "ramp/ramplink.h"
#include "ramp/replyframes.h"
#include "ramp/ui/hardwarepage.h"
#include "ramp/ui/tfservisstatus.h"
#include "settings/programsettings.h"
#include "support/scriptedprompt.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

class RampPanelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hardwarePageRoles();
    void hardwarePageRefusesClicksDuringARace();
    void servicePanelShowsTheLink();
    void simulationUnlock();
};

void RampPanelsTest::hardwarePageRoles()
{
    ScriptedPrompt prompt;
    HardwareConfig hw;
    hw.Rampa[0].Aktivni = true;
    hw.Rampa[0].ProData = true;
    ProgramSettings settings;
    LinkState state;
    HardwarePage page(hw, settings, state, nullptr);
    page.clickRampCell(1, HardwarePage::RampData);
    QVERIFY(!hw.Rampa[0].ProData && hw.Rampa[1].ProData && hw.Rampa[1].Aktivni);
    QCOMPARE(page.rampGrid()->item(1, HardwarePage::RampData)->checkState(), Qt::Checked);
    QCOMPARE(page.rampGrid()->item(0, HardwarePage::RampData)->checkState(), Qt::Unchecked);

    QVERIFY(!page.beaconTimeShown());
    page.clickRelayCell(HardwarePage::RelayMajak);
    QVERIFY(hw.Rele.ProMajak && hw.Rele.Aktivni);
    QVERIFY(page.beaconTimeShown());
    page.clickRelayCell(HardwarePage::RelayAktivni);
    QVERIFY(!hw.Rele.ProMajak);
    QVERIFY(!page.beaconTimeShown());

    QTemporaryDir dir;
    QVERIFY(page.save(dir.filePath("hw.ini")));
    QVERIFY(LoadHardwareConfig(dir.filePath("hw.ini")).Rampa[1].ProData);
    QVERIFY(prompt.asked.isEmpty());
}

void RampPanelsTest::hardwarePageRefusesClicksDuringARace()
{
    ScriptedPrompt prompt;
    HardwareConfig hw;
    ProgramSettings settings;
    LinkState state;
    state.RaceFlag = true;
    HardwarePage page(hw, settings, state, nullptr);
    page.clickRampCell(2, HardwarePage::RampAktivni);
    QVERIFY(!hw.Rampa[2].Aktivni);
    QCOMPARE(prompt.texts(),
        QStringList { "Během aktivního závodu nelze měnit nastavení snímacích ramp! Nejprve "
                      "ukončete běžící závod." });
    QCOMPARE(prompt.captions(), QStringList { "Výstraha!" });
    // The space key is not refused.
    page.rampGrid()->setCurrentCell(2, HardwarePage::RampAktivni);
    QTest::keyClick(page.rampGrid(), Qt::Key_Space);
    QVERIFY(hw.Rampa[2].Aktivni);
    QCOMPARE(prompt.asked.size(), 1);
}

void RampPanelsTest::servicePanelShowsTheLink()
{
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    Paths::init(dir.path());
    ManualClock clock(lapora::fromRampTime(1700000000, 0));
    Clock::install(&clock);
    HardwareConfig hw;
    hw.Rampa[0].Aktivni = true;
    ProgramSettings settings;
    LinkState state;
    RampLink link(hw, state, settings, LinkTimer::Mode::Manual);
    TFServisStatus panel(link, Paths::programIni());
    auto *memo = panel.findChild<QPlainTextEdit *>("R1_servis_memo");
    QVERIFY(memo);
    link.passesLog().setEnabled(true);
    ReplyDecoder::RampReply reply;
    reply.status = 0x02;
    reply.passes.append({ 7, 8, 1700000001, 5 });
    const QByteArray frame = ReplyFrames::rampReply(1, reply);
    for (const char c : frame)
        link.ZpracovaniByte(quint8(c));
    panel.refresh();
    QVERIFY(memo->toPlainText().contains(QStringLiteral("Rampa=1, kara=7, accu=80%")));
    QStringList shown;
    for (QLabel *label : panel.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&panel))
            shown.append(label->text());
    }
    QVERIFY(shown.contains(QStringLiteral("Plný bufer !")));
    QVERIFY(!shown.contains(QStringLiteral("Rampa není připojena !")));
    QVERIFY(!shown.contains(QStringLiteral("Čas není nastaven !")));
    // "Manual Enabled" of the receive timer asks first.
    QPushButton *manualRx = nullptr;
    for (QPushButton *b : panel.findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("Manual Enabled ") && !manualRx)
            manualRx = b;
    }
    QVERIFY(manualRx);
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
    RampLink link(hw, state, settings, LinkTimer::Mode::Manual);
    QList<TPrujezd> passes;
    connect(&link, &RampLink::passReceived, [&passes](const TPrujezd &p) { passes.append(p); });
    TFServisStatus panel(link, Paths::programIni());
    QVERIFY(!panel.simulationUnlocked());
    panel.showUnlockBox();
    panel.unlockTextChanged(QStringLiteral("simona"));
    QVERIFY(!panel.simulationUnlocked());
    panel.unlockTextChanged(QStringLiteral(" Simona "));
    QVERIFY(panel.simulationUnlocked());
    auto *choice = panel.findChild<QComboBox *>();
    QCOMPARE(choice->itemText(0), QStringLiteral("1 N/A"));
    QCOMPARE(choice->itemText(1), QStringLiteral("2 Časy"));
    choice->setCurrentIndex(1);
    panel.simulateKart(31);
    QCOMPARE(passes.size(), 1);
    QCOMPARE(int(passes[0].Rampa), 2);
    QCOMPARE(int(passes[0].Kara), 31);
    choice->setCurrentIndex(0);
    panel.simulateKart(5);
    QCOMPARE(passes.size(), 1);
    QCOMPARE(prompt.captions(), QStringList { "Chybná Rampa!" });
    panel.lock();
    QVERIFY(!panel.simulationUnlocked());
    // The word is a setting.
    ServicePanelSettings s;
    s.ed_servis_simulace_heslo = QStringLiteral("Tereza");
    QVERIFY(SaveServicePanelSettings(s, Paths::programIni()));
    TFServisStatus other(link, Paths::programIni());
    other.unlockTextChanged(QStringLiteral("Simona"));
    QVERIFY(!other.simulationUnlocked());
    other.unlockTextChanged(QStringLiteral("Tereza"));
    QVERIFY(other.simulationUnlocked());
}

QTEST_MAIN(RampPanelsTest)
#include "tst_ui_ramppanels.moc"
