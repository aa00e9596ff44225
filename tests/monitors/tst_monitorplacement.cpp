/*
 * Checks MonitorPlacement::place, which takes a screen list, the console's screen name, a slot
 * number, the client size, the frame margins and a kept window state, and returns the client
 * rectangle a monitor window opens at. Each place row fixes one case. place calls the function
 * once, with the fixed 640 x 480 client and either the title-bar frame or no margins. The
 * six-window test places every slot on a single screen. It checks that each frame lies inside that
 * screen and that no frame sits close enough to cover another's title bar.
 */
#include "monitors/monitorplacement.h"

#include <QTest>

using Screens = QList<MonitorPlacement::Screen>;

Q_DECLARE_METATYPE(MonitorWindowState)
Q_DECLARE_METATYPE(MonitorPlacement::Screen)

namespace {

// The frame around the client is 1 px on the left, right and bottom, with a 30 px title bar on
// top, so a whole frame is 642 x 511.
const QMargins kFrame(1, 30, 1, 1);
const QSize kClient(640, 480);

// An empty screen name leaves place to find the screen by overlap, as the overlap row shows.
MonitorWindowState stored(const QRect &geometry, const QString &screen = QString())
{
    MonitorWindowState s;
    s.geometry = geometry;
    s.screen = screen;
    return s;
}

} // namespace

// Where the monitor windows open: cascaded on the spectators' screen, a kept place kept, a place
// off the screens brought back.
class MonitorPlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void place_data();
    void place();
    void sixWindowsStayApartAndInside_data();
    void sixWindowsStayApartAndInside();
};

void MonitorPlacementTest::place_data()
{
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QString>("console");
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("titleBar");
    QTest::addColumn<MonitorWindowState>("kept");
    QTest::addColumn<QRect>("expected");

    const Screens fullHd = { { QStringLiteral("A"), QRect(0, 0, 1920, 1080) } };
    const Screens small = { { QStringLiteral("A"), QRect(0, 0, 1280, 720) } };
    const Screens two
        = { { QStringLiteral("A"), QRect(0, 0, 1920, 1080) }, { QStringLiteral("B"), QRect(1920, 0, 1600, 1000) } };
    // An empty state means there is no kept place, so place cascades by slot.
    const MonitorWindowState none;

    // Steps at 1920 x 1080: a third of the frame across (214), (1080 - 511) / 5 = 113 down.
    QTest::newRow("first slot, one screen") << fullHd << "A" << 0 << true << none << QRect(1, 30, 640, 480);
    // For slot 5, x = 1 + 5 × 214 = 1071 and y = 30 + 5 × 113 = 595.
    QTest::newRow("last slot, one screen") << fullHd << "A" << 5 << true << none << QRect(1071, 595, 640, 480);
    // At 1280 x 720 the steps shrink so that the last frame still ends inside: 127 and 41.
    QTest::newRow("last slot, small screen") << small << "A" << 5 << true << none << QRect(636, 235, 640, 480);
    // With no margins the frame is the client itself: 640 / 3 = 213 across and (1080 - 480) / 5 =
    // 120 down, so slot 1 opens at 213, 120.
    QTest::newRow("without a title bar") << fullHd << "A" << 1 << false << none << QRect(213, 120, 640, 480);
    QTest::newRow("spectators' screen beside the console")
        << two << "A" << 0 << true << none << QRect(1921, 30, 640, 480);
    // The console is on B, so the windows go to A: 1 + 2 × 214 = 429 and 30 + 2 × 113 = 256.
    QTest::newRow("console on the second screen") << two << "B" << 2 << true << none << QRect(429, 256, 640, 480);
    QTest::newRow("console screen unknown: the first other one")
        << two << "" << 0 << true << none << QRect(1, 30, 640, 480);

    QTest::newRow("kept place stays") << two << "A" << 3 << true << stored(QRect(100, 130, 800, 600), "A")
                                      << QRect(100, 130, 800, 600);
    QTest::newRow("kept place on the second screen stays")
        << two << "A" << 3 << true << stored(QRect(2000, 300, 640, 480), "B") << QRect(2000, 300, 640, 480);
    QTest::newRow("kept without a screen name, by overlap")
        << two << "A" << 3 << true << stored(QRect(3300, 300, 640, 480)) << QRect(2879, 300, 640, 480);
    QTest::newRow("kept place off every screen")
        << two << "A" << 0 << true << stored(QRect(-3000, 100, 640, 480), "gone") << QRect(1921, 100, 640, 480);
    QTest::newRow("second screen unplugged")
        << fullHd << "A" << 0 << true << stored(QRect(1921, 30, 640, 480), "B") << QRect(1279, 30, 640, 480);
    // The frame must end by 1280 and 720: x = 1280 - 641 = 639 and y = 720 - 480 - 1 = 239.
    QTest::newRow("running off the bottom of a smaller screen")
        << small << "A" << 0 << true << stored(QRect(700, 400, 640, 480), "A") << QRect(639, 239, 640, 480);
    QTest::newRow("title bar above the screen")
        << small << "A" << 0 << true << stored(QRect(200, 10, 640, 480), "A") << QRect(200, 30, 640, 480);
    // A window too large is shrunk to the screen less the frame: 1280 - 2 = 1278 by 720 - 31 =
    // 689.
    QTest::newRow("larger than the screen")
        << small << "A" << 0 << true << stored(QRect(0, 30, 1900, 1000), "A") << QRect(1, 30, 1278, 689);
}

void MonitorPlacementTest::place()
{
    QFETCH(Screens, screens);
    QFETCH(QString, console);
    QFETCH(int, slot);
    QFETCH(bool, titleBar);
    QFETCH(MonitorWindowState, kept);
    QFETCH(QRect, expected);
    QCOMPARE(MonitorPlacement::place(screens, console, slot, kClient, titleBar ? kFrame : QMargins(), kept), expected);
}

void MonitorPlacementTest::sixWindowsStayApartAndInside_data()
{
    QTest::addColumn<QRect>("area");
    QTest::newRow("1920 x 1080") << QRect(0, 0, 1920, 1080);
    QTest::newRow("1280 x 720") << QRect(0, 0, 1280, 720);
    QTest::newRow("1366 x 768 beside a panel") << QRect(0, 28, 1366, 740);
    QTest::newRow("right screen") << QRect(1920, 0, 1600, 1000);
}

void MonitorPlacementTest::sixWindowsStayApartAndInside()
{
    QFETCH(QRect, area);
    const Screens screens = { { QStringLiteral("S"), area } };
    QList<QRect> frames;
    for (int slot = 0; slot < MonitorPlacement::kSlots; ++slot) {
        // An empty kept state makes every slot a cascade position.
        const QRect client = MonitorPlacement::place(screens, QStringLiteral("S"), slot, kClient, kFrame, {});
        QCOMPARE(client.size(), kClient);
        // The frame, not the client, must stay inside the area, so the margins are added back
        // before the check.
        frames.append(client.marginsAdded(kFrame));
        QVERIFY2(area.contains(frames.last()), qPrintable(QString::number(slot)));
    }
    // No window hides another's title bar: each starts at least a title bar lower or a good
    // part of a frame further right.
    for (int i = 0; i < frames.size(); ++i)
        for (int j = i + 1; j < frames.size(); ++j)
            QVERIFY(frames[j].top() - frames[i].top() >= kFrame.top() || frames[j].left() - frames[i].left() >= 120);
}

// Runs without a GUI application, because the screens come from the data rows and not from the
// system.
QTEST_GUILESS_MAIN(MonitorPlacementTest)

#include "tst_monitorplacement.moc"
