#include "app/demo.h"
#include "app/laporaapp.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "definitions/definitionstore.h"
#include "display/pitpanelmodel.h"
#include "display/ui/tf_hlavni.h"
#include "race/raceengine.h"
#include "settings/trackmanager.h"
#include "settings/tracksettings.h"
#include "support/scriptedprompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace lapora;

// What a newcomer sees first: the console on a small screen (1280 × 720, offscreen) with every
// text whole, and the notes that answer a command staying long enough to be read.
class FirstLookTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startRunsNothingElseOnTheWay();
    void consoleFitsTheSmallScreen();
    void textsAreWhole();
    void pitColumnsFitTheirTexts();
    void commandNoteStaysFiveSeconds();
    void demoRaceTakesTheDefinedNames();

private:
    void start();
    TF_Hlavni &window() { return m_app->mainWindow(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ScriptedPrompt> m_prompt;
    std::unique_ptr<LaporaApp> m_app;
};

void FirstLookTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    Paths::init(m_dir->path());
    m_clock = std::make_unique<ManualClock>(fromQDate(QDate(2026, 6, 20)) + hms(17, 0, 0));
    Clock::install(m_clock.get());
    m_prompt = std::make_unique<ScriptedPrompt>();
    // The demo's track and ramps: minimum lap time on, a PIT lane, the PIT panel shown.
    Demo::prepareDataRoot();
    IniFile program(Paths::programIni());
    QVERIFY(program.load());
    program.writeString("Global", "ed_FTDI_popis", "/dev/null-adapter");
    QVERIFY(program.save());
}

void FirstLookTest::cleanup()
{
    m_app.reset();
    m_prompt.reset();
    Clock::install(nullptr);
    m_clock.reset();
    m_dir.reset();
}

void FirstLookTest::start()
{
    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
    // A running race, so that every part of the console shows its texts.
    QTest::mouseClick(window().findChild<QPushButton *>(QStringLiteral("StartButton1")), Qt::LeftButton);
    QVERIFY(m_app->engine().state().RaceRunning);
    QCoreApplication::processEvents();
}

// Start-up builds and shows everything without entering the event loop: a timer, a serial read
// or a client's request already waiting must not run in the middle of it.
void FirstLookTest::startRunsNothingElseOnTheWay()
{
    bool ran = false;
    QTimer::singleShot(0, this, [&] { ran = true; });
    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
    QVERIFY(!ran);
    QTRY_VERIFY(ran);
    // The status line then says no race runs and which one is next.
    QVERIFY2(m_app->engine().display().statusText.startsWith(QStringLiteral("Neběží žádný závod")),
        qPrintable(m_app->engine().display().statusText));
}

void FirstLookTest::consoleFitsTheSmallScreen()
{
    start();
    const QRect screen = window().screen()->availableGeometry();
    QCOMPARE(screen.size(), QSize(1280, 720));
    // The whole window on the screen (the offscreen frame is a few pixels wide).
    QVERIFY(window().minimumWidth() <= screen.width());
    QVERIFY(window().minimumHeight() <= screen.height());
    QVERIFY2(window().width() <= screen.width() && window().height() <= screen.height(),
        qPrintable(QStringLiteral("%1 × %2").arg(window().width()).arg(window().height())));
}

void FirstLookTest::textsAreWhole()
{
    start();
    QStringList cut;
    const auto name = [](const QWidget *w, const QString &text) -> QString {
        return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
            + QStringLiteral(" \"") + text + u'"';
    };
    for (QLabel *label : window().findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->textFormat() == Qt::RichText)
            continue;
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            if (label->height() < label->heightForWidth(label->width()))
                cut << name(label, label->text());
            continue;
        }
        for (const QString &line : label->text().split(u'\n')) {
            if (label->fontMetrics().horizontalAdvance(line) > room.width())
                cut << name(label, line);
        }
    }
    // Group titles and radio buttons: never narrower than their contents ask; push buttons
    // wide enough for their caption.
    for (QWidget *widget : window().findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        if (auto *push = qobject_cast<QPushButton *>(widget)) {
            if (push->fontMetrics().horizontalAdvance(push->text()) + 6 > push->width())
                cut << name(push, push->text());
        } else if (auto *box = qobject_cast<QGroupBox *>(widget)) {
            if (box->width() < box->minimumSizeHint().width())
                cut << name(box, box->title());
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            // An arrow or icon without a caption has no text to cut.
            if (!button->text().isEmpty() && button->width() < button->minimumSizeHint().width())
                cut << name(button, button->text());
        }
    }
    // Column titles of the lists and grids.
    for (QTableView *view : window().findChildren<QTableView *>()) {
        if (!view->isVisible() || view->horizontalHeader()->isHidden())
            continue;
        QHeaderView *header = view->horizontalHeader();
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            if (header->isSectionHidden(c) || header->sectionSize(c) == 0)
                continue;
            const QString title = view->model()->headerData(c, Qt::Horizontal).toString();
            QFont font = header->font();
            const QVariant modelFont = view->model()->headerData(c, Qt::Horizontal, Qt::FontRole);
            if (modelFont.isValid())
                font = modelFont.value<QFont>();
            if (QFontMetrics(font).horizontalAdvance(title) + 4 > header->sectionSize(c))
                cut << name(view, title);
        }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));

    // The count of ignored passes carries its caption.
    auto *count = window().findChild<QLabel *>(QStringLiteral("l_ignorovano"));
    QVERIFY(count->isVisible());
    bool captioned = false;
    for (QLabel *label : count->parentWidget()->findChildren<QLabel *>())
        captioned |= label->isVisible() && label->text() == QStringLiteral("Ignorováno:")
            && qAbs(label->geometry().center().y() - count->geometry().center().y()) < 4
            && label->geometry().right() < count->geometry().left();
    QVERIFY(captioned);
}

void FirstLookTest::pitColumnsFitTheirTexts()
{
    // The stored widths of a PIT grid set up on another computer are too narrow for this font.
    IniFile program(Paths::programIni());
    QVERIFY(program.load());
    for (const char *key : { "sp_Vjezdsize", "sp_Vyjezdsize", "sp_DobaVPITsize", "sp_Statussize" })
        program.writeInt("PITMainGrid", key, 30);
    program.writeBool("PITMainGrid", "ch_rampaoff", true);
    QVERIFY(program.save());
    start();
    auto *grid = window().findChild<QTableView *>(QStringLiteral("PITRxDynGrid"));
    auto *model = qobject_cast<PitPanelModel *>(grid->model());
    QVERIFY(model);
    QFont bold = model->gridLook().head.font;
    bold.setBold(true);
    for (int c = 0; c < model->columnCount(); ++c) {
        if (c == PitPanelModel::Rampa) {
            QCOMPARE(grid->columnWidth(c), 0);
            continue;
        }
        for (const QString &text : model->widestTexts(c))
            QVERIFY2(QFontMetrics(bold).horizontalAdvance(text) + 4 <= grid->columnWidth(c), qPrintable(text));
    }
    QVERIFY(model->widestTexts(PitPanelModel::Status).contains(QStringLiteral("doplněno")));
    // The panel grows with its columns: the last one is not pushed out of sight.
    int columns = 0;
    for (int c = 0; c < model->columnCount(); ++c)
        columns += grid->columnWidth(c);
    QVERIFY(grid->viewport()->width() >= columns);
}

void FirstLookTest::commandNoteStaysFiveSeconds()
{
    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
    RaceEngine &engine = m_app->engine();
    const QString idle = QStringLiteral("Neběží žádný závod. Příští závod číslo: 1");
    QCOMPARE(window().statusPanelText(6), idle);

    const QString note = QStringLiteral("Předchozí jízda: závod 2606201650, tisk zatím není k dispozici");
    window().showCommandNote(note);
    // The race display refreshes (the autostart countdown, a race that starts): the note stays.
    engine.setAutostartDisplay(10);
    QCOMPARE(window().statusPanelText(6), note);
    m_clock->advance(3000);
    QTest::mouseClick(window().findChild<QPushButton *>(QStringLiteral("StartButton1")), Qt::LeftButton);
    QVERIFY(engine.state().RaceRunning);
    QCOMPARE(window().statusPanelText(6), note);
    m_clock->advance(1999);
    window().onNoteTimer();
    engine.onRaceClockTick();
    QCOMPARE(window().statusPanelText(6), note);

    // Five seconds on, the race's latest text is back.
    m_clock->advance(1);
    window().onNoteTimer();
    QCOMPARE(window().statusPanelText(6), QStringLiteral("Běží závod číslo: 1    (2606201700)"));

    // Without a note the race's texts show at once.
    QTest::mouseClick(window().findChild<QPushButton *>(QStringLiteral("StopButton8")), Qt::LeftButton);
    QVERIFY(window().statusPanelText(6) != QStringLiteral("Běží závod číslo: 1    (2606201700)"));

    // A second note restarts the five seconds.
    window().showCommandNote(QStringLiteral("první"));
    m_clock->advance(4000);
    window().showCommandNote(QStringLiteral("druhá"));
    m_clock->advance(4000);
    engine.setAutostartDisplay(10);
    window().onNoteTimer();
    QCOMPARE(window().statusPanelText(6), QStringLiteral("druhá"));
    m_clock->advance(1000);
    engine.setAutostartDisplay(10);
    QVERIFY(window().statusPanelText(6) != QStringLiteral("druhá"));
}

// One offscreen screen of 1280 × 720.
void FirstLookTest::demoRaceTakesTheDefinedNames()
{
    // The demo track has the default priority flag: its names table never hides what the operator
    // typed for the coming races (F7).
    TrackSettings demo;
    TrackFile(Paths::trackIni()).load(Demo::trackName(), demo);
    QCOMPARE(demo.nazev, Demo::trackName());
    QCOMPARE(demo.ch_defince_priorita, TrackSettings().ch_defince_priorita);
    QVERIFY(!demo.ch_defince_priorita);

    m_app = std::make_unique<LaporaApp>(LaporaApp::Options());
    m_app->start();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
    QCOMPARE(m_app->tracks().current().nazev, Demo::trackName());
    QVERIFY(m_app->core().definitionStore().setDefinition(1, 2, QStringLiteral("Jana Nová"), Clock::now()));
    QTest::mouseClick(window().findChild<QPushButton *>(QStringLiteral("StartButton1")), Qt::LeftButton);
    QVERIFY(m_app->engine().state().RaceRunning);
    QCOMPARE(m_app->engine().state().RaceNumber, 1);
    QCOMPARE(m_app->engine().data().DriverName[2], QStringLiteral("Jana Nová"));
    // Karts without a definition have no name: the table is not used behind the operator's back.
    QCOMPARE(m_app->engine().data().DriverName[1], QString());
}

int main(int argc, char *argv[])
{
    QTemporaryDir config;
    const QString configFile = config.path() + QStringLiteral("/screen.json");
    QFile file(configFile);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1280, "height": 720,
        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(configFile));
    QApplication app(argc, argv);
    FirstLookTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ui_firstlook.moc"
