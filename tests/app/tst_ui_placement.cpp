#include "app/laporaapp.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "common/ui/messageboxprompt.h"
#include "common/ui/windowplacement.h"
#include "display/ui/clockstrip.h"
#include "display/ui/tf_hlavni.h"
#include "ramp/ui/tfservisstatus.h"
#include "support/scriptedprompt.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace lapora;

// Where dialogs and tool windows open, on an offscreen desktop of two screens with the console
// on the second one.
class PlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void centred_data();
    void centred();
    void isOnScreen_data();
    void isOnScreen();
    void everyWindowOpensOnTheConsolesScreen_data();
    void everyWindowOpensOnTheConsolesScreen();
    void toolWindowKeepsItsPlace();

private:
    void startOnSecondScreen();
    // Runs open() and returns the frame of the window it shows (a modal one is closed again).
    QRect shownFrame(const std::function<void()> &open, const std::function<QWidget *()> &toolWindow, QString *name);
    QRect clocks() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ScriptedPrompt> m_prompt;
    std::unique_ptr<LaporaApp> m_app;
};

void PlacementTest::init()
{
    QCOMPARE(QGuiApplication::screens().size(), 2);
    m_dir = std::make_unique<QTemporaryDir>();
    Paths::init(m_dir->path());
    m_clock = std::make_unique<ManualClock>(fromQDate(QDate(2026, 6, 20)) + hms(17, 0, 0));
    Clock::install(m_clock.get());
    m_prompt = std::make_unique<ScriptedPrompt>();
    IniFile program(Paths::programIni());
    program.writeString("Global", "ed_FTDI_popis", "/dev/null-adapter");
    QVERIFY(program.save());
}

void PlacementTest::cleanup()
{
    m_app.reset();
    m_prompt.reset();
    Clock::install(nullptr);
    m_clock.reset();
    m_dir.reset();
}

void PlacementTest::startOnSecondScreen()
{
    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
    TF_Hlavni &w = m_app->mainWindow();
    QScreen *second = QGuiApplication::screens().at(1);
    w.setGeometry(second->availableGeometry().adjusted(20, 40, -20, -20));
    QTRY_COMPARE(w.screen(), second);
}

QRect PlacementTest::clocks() const
{
    const ClockStrip *strip = m_app->mainWindow().findChild<ClockStrip *>();
    return QRect(strip->mapToGlobal(QPoint(0, 0)), strip->size());
}

QRect PlacementTest::shownFrame(
    const std::function<void()> &open, const std::function<QWidget *()> &toolWindow, QString *name)
{
    QRect frame;
    if (toolWindow) {
        open();
        QWidget *window = toolWindow();
        if (window && window->isVisible()) {
            frame = window->frameGeometry();
            *name = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                   : window->objectName();
        }
        return frame;
    }
    QTimer::singleShot(0, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        frame = modal->frameGeometry();
        *name = modal->objectName().isEmpty() ? QString::fromLatin1(modal->metaObject()->className())
                                              : modal->objectName();
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    });
    open();
    return frame;
}

void PlacementTest::centred_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("keepClear");
    QTest::addColumn<QRect>("expected");
    const QRect second(1920, 0, 1600, 1000);
    QTest::newRow("centred") << QSize(400, 300) << second << QRect() << QRect(2520, 350, 400, 300);
    QTest::newRow("below the clocks") << QSize(400, 300) << second << QRect(1920, 0, 1600, 200)
                                      << QRect(2520, 450, 400, 300);
    QTest::newRow("clocks elsewhere") << QSize(400, 300) << second << QRect(0, 0, 1600, 200)
                                      << QRect(2520, 350, 400, 300);
    QTest::newRow("too tall under the clocks")
        << QSize(400, 900) << second << QRect(1920, 0, 1600, 200) << QRect(2520, 200, 400, 900);
    QTest::newRow("larger than the screen") << QSize(2000, 1200) << second << QRect() << QRect(1920, 0, 2000, 1200);
    QTest::newRow("screen not at the origin")
        << QSize(100, 100) << QRect(-1280, 200, 1280, 1024) << QRect() << QRect(-690, 662, 100, 100);
}

void PlacementTest::centred()
{
    QFETCH(QSize, size);
    QFETCH(QRect, area);
    QFETCH(QRect, keepClear);
    QFETCH(QRect, expected);
    QCOMPARE(WindowPlacement::centred(size, area, keepClear), expected);
}

void PlacementTest::isOnScreen_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<bool>("onScreen");
    QTest::newRow("inside the first screen") << QRect(100, 100, 500, 400) << true;
    QTest::newRow("on the second screen") << QRect(2000, 900, 500, 400) << true;
    QTest::newRow("body off the bottom, title bar on") << QRect(100, 1030, 500, 400) << true;
    QTest::newRow("title bar above the screens") << QRect(100, -20, 500, 400) << false;
    QTest::newRow("right of both screens") << QRect(3600, 100, 500, 400) << false;
    QTest::newRow("a screen that was unplugged") << QRect(-1500, 100, 500, 400) << false;
    QTest::newRow("title bar across the screens' border") << QRect(1850, 100, 500, 400) << false;
    QTest::newRow("empty") << QRect() << false;
}

void PlacementTest::isOnScreen()
{
    QFETCH(QRect, frame);
    QFETCH(bool, onScreen);
    QCOMPARE(WindowPlacement::isOnScreen(frame, { QRect(0, 0, 1920, 1080), QRect(1920, 0, 1600, 1000) }), onScreen);
}

void PlacementTest::everyWindowOpensOnTheConsolesScreen_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("record dialog") << "TFrekord";
    QTest::newRow("ramp service window") << "TFServisStatus";
    QTest::newRow("backup overview") << "TF_ZalohyP";
    QTest::newRow("settings window") << "TF_Seting";
    QTest::newRow("driver names dialog") << "DriverNamesDialog";
    QTest::newRow("main grid look dialog") << "TF_Dgrfont";
    QTest::newRow("PIT grid look dialog") << "TF_PITDgrfont";
    QTest::newRow("message box") << "QMessageBox";
    QTest::newRow("input box") << "QInputDialog";
}

void PlacementTest::everyWindowOpensOnTheConsolesScreen()
{
    QFETCH(QString, window);
    startOnSecondScreen();
    TF_Hlavni &w = m_app->mainWindow();
    const QRect screen = w.screen()->availableGeometry();

    std::function<void()> open;
    std::function<QWidget *()> toolWindow;
    MessageBoxPrompt boxes;
    auto lastGridCommand = [&](const char *grid) {
        return [&w, grid] { w.findChild<QTableView *>(QLatin1String(grid))->actions().constLast()->trigger(); };
    };
    if (window == "TFrekord") {
        open = [&] { Q_EMIT w.recordEditRequested(); };
    } else if (window == "TFServisStatus") {
        open = [&] { w.command(QStringLiteral("ServisPanelAM"))->trigger(); };
        toolWindow = [&]() -> QWidget * { return &m_app->servicePanel(); };
    } else if (window == "TF_ZalohyP") {
        open = [&] { w.command(QStringLiteral("Zalohy"))->trigger(); };
        toolWindow = [&]() -> QWidget * {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->inherits("TF_ZalohyP"))
                    return top;
            return nullptr;
        };
    } else if (window == "TF_Seting") {
        open = [&] { w.openSettings(0); };
    } else if (window == "DriverNamesDialog") {
        w.findChild<QPushButton *>(QStringLiteral("StartButton1"))->click();
        open = [&] { w.editDriverNames(3); };
    } else if (window == "TF_Dgrfont") {
        open = lastGridCommand("RxDynGridHla");
    } else if (window == "TF_PITDgrfont") {
        open = lastGridCommand("PITRxDynGrid");
    } else if (window == "QMessageBox") {
        Prompt::install(&boxes);
        open = [] {
            Prompt::message(QStringLiteral("Zápis i čtení funguje bez závad "), QStringLiteral("Databaze OK"));
        };
    } else if (window == "QInputDialog") {
        Prompt::install(&boxes);
        open = [] {
            QString value;
            Prompt::input(QStringLiteral("Odemknutí programových sekcí"), QStringLiteral("Vložte heslo"), value);
        };
    }

    QString shown;
    const QRect frame = shownFrame(open, toolWindow, &shown);
    Prompt::install(m_prompt.get());
    if (window.startsWith(u'Q'))
        QVERIFY2(shown.isEmpty() || shown.startsWith(window) || !shown.startsWith(u'Q'), qPrintable(shown));
    else
        QCOMPARE(shown, window);
    QVERIFY(frame.isValid());
    QVERIFY2(screen.contains(frame),
        qPrintable(QStringLiteral("%1,%2 %3x%4 not inside %5,%6 %7x%8")
                       .arg(frame.x())
                       .arg(frame.y())
                       .arg(frame.width())
                       .arg(frame.height())
                       .arg(screen.x())
                       .arg(screen.y())
                       .arg(screen.width())
                       .arg(screen.height())));
    // Centred, as far as the clocks let it be.
    QVERIFY2(qAbs(frame.center().x() - screen.center().x()) <= 2, qPrintable(QString::number(frame.center().x())));
    // Windows that stay open beside the console leave its clocks free.
    if (toolWindow)
        QVERIFY(!frame.intersects(clocks()));
}

void PlacementTest::toolWindowKeepsItsPlace()
{
    startOnSecondScreen();
    TFServisStatus &panel = m_app->servicePanel();
    m_app->mainWindow().command(QStringLiteral("ServisPanelAM"))->trigger();
    QVERIFY(panel.isVisible());
    // The operator moves it to the first screen and closes it; it opens there again.
    const QRect left(QPoint(60, 80), panel.size() + QSize(40, 30));
    panel.resize(left.size());
    panel.move(left.topLeft());
    panel.close();
    panel.show();
    QCOMPARE(panel.pos(), left.topLeft());

    // The place outlives the program.
    QVERIFY(m_app->mainWindow().close());
    m_app.reset();
    IniFile state(Paths::windowsIni());
    QVERIFY(state.load());
    QCOMPARE(state.readInt("TFServisStatus", "Left", 0), 60);
    startOnSecondScreen();
    m_app->mainWindow().command(QStringLiteral("ServisPanelAM"))->trigger();
    QCOMPARE(m_app->servicePanel().pos(), left.topLeft());
    QCOMPARE(m_app->servicePanel().size(), left.size());

    // A place on a screen that is gone: centred on the console's screen again.
    m_app.reset();
    QVERIFY(state.load());
    state.writeInt("TFServisStatus", "Left", -3000);
    QVERIFY(state.save());
    startOnSecondScreen();
    m_app->mainWindow().command(QStringLiteral("ServisPanelAM"))->trigger();
    QVERIFY(m_app->mainWindow().screen()->availableGeometry().contains(m_app->servicePanel().frameGeometry()));
}

// Two offscreen screens side by side: the first (primary) 1920 × 1080, the second 1600 × 1000.
int main(int argc, char *argv[])
{
    QTemporaryDir config;
    const QString configFile = config.path() + QStringLiteral("/screens.json");
    QFile file(configFile);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"windowFrameMargins": true, "screens": [
        {"name": "primary", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "second", "x": 1920, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(configFile));
    QApplication app(argc, argv);
    PlacementTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ui_placement.moc"
