#include "common/clock.h"
#include "ramp/hardwareconfig.h"
#include "ramp/linkstate.h"
#include "ramp/ramplink.h"
#include "ramp/serialportadapter.h"
#include "settings/programlinksettings.h"
#include "settings/programsettings.h"
#include "sim/ptytrack.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The whole path with real timers: the link opens a pseudo-terminal through the serial port
// adapter as it would open the USB adapter, and the simulated track answers on the other side.
class PtyLinkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pollsTheTrackAndSurvivesARestart();
};

void PtyLinkTest::pollsTheTrackAndSurvivesARestart()
{
    QTemporaryDir dir;
    const QString linkPath = dir.filePath("track");
    SimulatorConfig config;
    config.karts = 0;

    auto track = std::make_unique<PtyTrack>(config);
    QString error;
    QVERIFY2(track->start(&error), qPrintable(error));
    QVERIFY(QFile::link(track->devicePath(), linkPath));

    HardwareConfig hw;
    hw.Rampa[0].Aktivni = true;
    hw.Rampa[0].ProData = true;
    hw.Rele.Aktivni = true;
    LinkState state;
    ProgramSettings settings;
    settings.ed_FTDI_popis = linkPath;
    ProgramLinkSettings linkSettings(settings);
    RampLink link(hw, state, linkSettings);
    link.setAdapter(std::make_unique<SerialPortAdapter>());
    link.passesLog().setEnabled(true);
    QList<TPrujezd> passes;
    connect(&link, &RampLink::passReceived, [&passes](const TPrujezd &p) { passes.append(p); });
    link.startAdapterTimers();

    QTRY_VERIFY_WITH_TIMEOUT(link.portOpen(), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(link.statusPanels()[2].text, QStringLiteral("Rampa1 OK"), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(link.statusPanels()[1].text, QStringLiteral("Relé OK"), 1000);
    // The ramp's clock gets set, and passes come through with the PC's time.
    QTRY_VERIFY_WITH_TIMEOUT(track->simulator().ramp(1).clockSets >= 1, 2000);
    track->simulator().addPass(1, 17, Clock::now());
    QTRY_VERIFY_WITH_TIMEOUT(!passes.isEmpty(), 2000);
    // A reply handled late (a busy machine) lets the next read repeat the batch: the link hands
    // on the same pass again, and the pass processor drops it as a duplicate.
    for (const TPrujezd &p : std::as_const(passes))
        QCOMPARE(p, passes[0]);
    QCOMPARE(int(passes[0].Kara), 17);
    QVERIFY(qAbs(passes[0].Cas - Clock::now()) < 2000);
    QVERIFY(link.passesLog().lines().join(u'\n').contains(QStringLiteral("kara=17")));

    // The track goes away: 2.2 s after the last reply the ramp shows as lost.
    track.reset();
    QFile::remove(linkPath);
    QTRY_COMPARE_WITH_TIMEOUT(link.statusPanels()[2].text, QStringLiteral("Rampa1 Err"), 4000);
    QCOMPARE(link.statusPanels()[2].color, LinkStatusPanels::errorColor());

    // It comes back under the same name: the link finds it again by itself.
    track = std::make_unique<PtyTrack>(config);
    QVERIFY2(track->start(&error), qPrintable(error));
    QVERIFY(QFile::link(track->devicePath(), linkPath));
    QTRY_COMPARE_WITH_TIMEOUT(link.statusPanels()[2].text, QStringLiteral("Rampa1 OK"), 5000);
    QVERIFY(link.portOpen());
}

QTEST_GUILESS_MAIN(PtyLinkTest)
#include "tst_ptylink.moc"
