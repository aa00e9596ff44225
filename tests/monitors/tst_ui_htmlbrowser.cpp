// The spectator pages in a real browser engine: what the script shows, read from the DOM.

#include "common/timevalue.h"
#include "monitors/htmlmonitors.h"
#include "monitors/htmlpages.h"
#include "race/pitlog.h"
#include "race/racedata.h"
#include "race/racestate.h"
#include "race/top10.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace lapora;

namespace {

// A page that keeps what its scripts report to the console.
class RecordingPage : public QWebEnginePage
{
public:
    // The page has no parent, so cleanup deletes each page itself.
    explicit RecordingPage(QWebEngineProfile *profile)
        : QWebEnginePage(profile)
    {
    }
    // Error-level console messages, each stored as "line: message"; cleanup fails the test if any
    // were recorded.
    QStringList errors;

protected:
    void javaScriptConsoleMessage(
        JavaScriptConsoleMessageLevel level, const QString &message, int line, const QString &) override
    {
        // Only errors are kept, so warnings and info messages from the page scripts never fail a
        // test.
        if (level == ErrorMessageLevel)
            errors.append(QStringLiteral("%1: %2").arg(line).arg(message));
    }
};

DateTimeMs wallNow()
{
    // The current local time in the DateTimeMs form; race and pit times are set relative to it so
    // that the page's running timers treat them as recent.
    return fromQDateTime(QDateTime::currentDateTime());
}

} // namespace

class HtmlBrowserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void standingsInOrder();
    void clockAndCountdownRun();
    void countdownEndsAtZero();
    void pitTimerColours_data();
    void pitTimerColours();
    void footerRotates();
    void pitBoardBlankWithoutRace();
    void pageFillsItsWindow_data();
    void pageFillsItsWindow();

private:
    void load(const QStringList &lines);
    QVariant eval(const QString &script);
    QString text(const QString &id);
    QList<QStringList> rows(int table);

    QTemporaryDir m_dir;
    QWebEngineProfile *m_profile = nullptr;
    RecordingPage *m_page = nullptr;
    RaceState m_race;
    RaceData m_data;
    PitLog m_pits;
    Top10 m_top10;
    HtmlPageSources m_src;
};

void HtmlBrowserTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_profile = new QWebEngineProfile(this); // off the record: nothing cached between loads
}

void HtmlBrowserTest::init()
{
    // Each test function and each data row gets a fresh page, which cleanup checks and then
    // deletes.
    m_page = new RecordingPage(m_profile);
    m_race = RaceState();
    m_data = RaceData();
    m_pits.clear();
    m_top10.clear();
    const DateTimeMs now = wallNow();
    // Every test starts from a race that began two minutes ago and lasts ten, so about eight
    // minutes remain.
    m_race.RaceRunning = true;
    m_race.RaceDate = dateOnly(now);
    m_race.StartTime = now - hms(0, 2, 0);
    m_race.Duration = hms(0, 10, 0);
    m_race.RaceNumber = 3;
    m_src = HtmlPageSources();
    m_src.race = &m_race;
    m_src.data = &m_data;
    m_src.pits = &m_pits;
    m_src.top10 = &m_top10;
    // The angle brackets in the track name let tests check that the page shows it as text rather
    // than as markup.
    m_src.trackName = QStringLiteral("Okruh <Sever>");
    m_src.now = now;
    m_src.programStart = now - hms(0, 30, 0);
}

void HtmlBrowserTest::cleanup()
{
    // The check runs before deletion, so a script error from any page loaded during the test fails
    // that test.
    QVERIFY2(m_page->errors.isEmpty(), qPrintable(m_page->errors.join(u'\n')));
    delete m_page;
    m_page = nullptr;
}

void HtmlBrowserTest::load(const QStringList &lines)
{
    // The counter is static, so each load in the whole run writes a new file (page1.html,
    // page2.html and so on) and no load reuses an earlier URL.
    static int n = 0;
    const QString path = m_dir.filePath(QStringLiteral("page%1.html").arg(++n));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(HtmlMonitors::pageBytes(lines));
    f.close();
    // The spy is attached before load, so a quick loadFinished is not missed. The wait allows 20
    // s, and the signal's first argument must report success.
    QSignalSpy loaded(m_page, &QWebEnginePage::loadFinished);
    m_page->load(QUrl::fromLocalFile(path));
    QVERIFY(loaded.wait(20000));
    QVERIFY(loaded.first().first().toBool());
}

QVariant HtmlBrowserTest::eval(const QString &script)
{
    QVariant result;
    bool done = false;
    // runJavaScript answers asynchronously; the callback stores the value and sets done.
    m_page->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    // qWait runs the event loop in 5 ms steps, which lets the callback arrive. After 10 s the loop
    // stops and an empty QVariant is returned.
    for (QDeadlineTimer deadline(10000); !done && !deadline.hasExpired();)
        QTest::qWait(5);
    if (!done)
        qWarning("the page did not answer a script in 10 s");
    return result;
}

QString HtmlBrowserTest::text(const QString &id)
{
    // Returns the rendered text of the element with that id.
    return eval(QStringLiteral("document.getElementById('%1').innerText").arg(id)).toString();
}

QList<QStringList> HtmlBrowserTest::rows(int table)
{
    // The script picks a table by its index among all tables in document order. It returns one
    // JSON string: an array of rows, each an array of trimmed cell texts. Text that does not parse
    // as JSON gives an empty list.
    const QString json = eval(QStringLiteral("JSON.stringify(Array.from(document.querySelectorAll('table')[%1].rows)"
                                             ".map(r => Array.from(r.cells).map(c => c.innerText.trim())))")
                                  .arg(table))
                             .toString();
    QList<QStringList> out;
    for (const QJsonValue &row : QJsonDocument::fromJson(json.toUtf8()).array()) {
        QStringList cells;
        for (const QJsonValue &c : row.toArray())
            cells.append(c.toString());
        out.append(cells);
    }
    return out;
}

void HtmlBrowserTest::standingsInOrder()
{
    // Kart 5 has two laps and karts 8 and 2 have one each; the expected order is 5, 8, 2.
    m_data.setLap(0, 2, 900);
    m_data.setLap(1, 2, 31000);
    m_data.setLap(0, 5, 400);
    m_data.setLap(1, 5, 30000);
    m_data.setLap(2, 5, 30500);
    m_data.setLap(0, 8, 700);
    m_data.setLap(1, 8, 29000);
    // Markup characters and non-ASCII letters in the names check that the tables show names as
    // plain text.
    m_data.DriverName[5] = QStringLiteral("<b>Eva & \"Jo\"</b>");
    m_data.DriverName[8] = QStringLiteral("Černá");

    HtmlMonitor1Settings s1;
    // A length of 20 leaves the 17-character name whole.
    s1.ed_html1_jezdecdelka = 20;
    load(HtmlPages::monitor1(s1, m_src));
    QList<QStringList> table = rows(0);
    QCOMPARE(table.value(0), (QStringList { "Pořadí", "Kára", "Jméno", "Kola", "Poslední", "Nejlepší", "Ztráta" }));
    QCOMPARE(table.size(), 4);
    // The leader's gap cell is empty, and a kart one lap behind shows 1 kolo.
    QCOMPARE(table[1], (QStringList { "1", "5", "<b>Eva & \"Jo\"</b>", "2", "0:30.50", "0:30.00", "" }));
    QCOMPARE(table[2], (QStringList { "2", "8", "Černá", "1", "0:29.00", "0:29.00", "1 kolo" }));
    QCOMPARE(table[3].mid(0, 2), (QStringList { "3", "2" }));

    HtmlMonitor3Settings s3;
    s3.ed_html3_jezdec_delka = 20;
    s3.s_html_udaju3 = 5;
    // In file mode, monitor 3's table 0 is the header holding the track name and table 1 holds the
    // results.
    load(HtmlPages::monitor3(s3, m_src, HtmlPages::Mode::File));
    const QList<QStringList> header = rows(0);
    QCOMPARE(header.value(0).value(1), QStringLiteral("Okruh <Sever>"));
    table = rows(1);
    // The header row plus exactly s_html_udaju3 rows; rows past the third kart have an empty kart
    // number.
    QCOMPARE(table.size(), 1 + 5);
    QCOMPARE(table[1].mid(0, 3), (QStringList { "1", "5", "<b>Eva & \"Jo\"</b>" }));
    QCOMPARE(table[2].mid(0, 3), (QStringList { "2", "8", "Černá" }));
    QCOMPARE(table[3].mid(0, 2), (QStringList { "3", "2" }));
    QCOMPARE(table[4].value(1), QString());
}

void HtmlBrowserTest::clockAndCountdownRun()
{
    load(HtmlPages::monitor3(HtmlMonitor3Settings(), m_src, HtmlPages::Mode::File));
    const QString clock1 = text(QStringLiteral("cas"));
    const QString left1 = text(QStringLiteral("dokonce"));
    const QDate today = QDate::currentDate();
    // The date is day.month.year without leading zeros, built from the test's own clock.
    QCOMPARE(text(QStringLiteral("datum")),
        QStringLiteral("%1.%2.%3").arg(today.day()).arg(today.month()).arg(today.year()));
    QVERIFY2(
        QRegularExpression(QStringLiteral("^\\d{1,2}:\\d\\d:\\d\\d$")).match(clock1).hasMatch(), qPrintable(clock1));
    // About eight minutes are left of the ten.
    QVERIFY2(
        left1.startsWith(QStringLiteral("00:07:")) || left1.startsWith(QStringLiteral("00:08:")), qPrintable(left1));
    // The page's own timers move both on (a hidden page's timers may run late, so allow a while).
    QTest::qWait(1000);
    // QTRY polls until the text changes or 3 s pass.
    QTRY_VERIFY_WITH_TIMEOUT(text(QStringLiteral("cas")) != clock1, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(text(QStringLiteral("dokonce")) != left1, 3000);
}

void HtmlBrowserTest::countdownEndsAtZero()
{
    // The planned end passed a minute ago; the race is still in its cool-down.
    m_race.StartTime = wallNow() - hms(0, 11, 0);
    // RaceRunning is still true from init, so the countdown is shown, but it reads zero rather
    // than going negative.
    load(HtmlPages::monitor3(HtmlMonitor3Settings(), m_src, HtmlPages::Mode::File));
    QCOMPARE(text(QStringLiteral("dokonce")), QStringLiteral("00:00:00"));
}

void HtmlBrowserTest::pitTimerColours_data()
{
    QTest::addColumn<int>("monitor");
    QTest::newRow("results board") << 3;
    QTest::newRow("PIT board") << 6;
}

void HtmlBrowserTest::pitTimerColours()
{
    QFETCH(int, monitor);
    // Minimum stop 10 s. Kart 1 stopped 5 s, kart 2 15 s, kart 3's visit was repaired (zero);
    // kart 4 is still in the lane.
    const DateTimeMs now = wallNow();
    m_src.pitMinimumSeconds = 10;
    m_src.pitDuplex = true;
    // Adds an entry record inAgo ms before now. When outAgo is not negative it also adds an exit
    // record outAgo ms before now; a negative outAgo leaves the kart in the lane.
    const auto visit = [&](int kart, Ms inAgo, Ms outAgo, const char *status) {
        m_pits.append({ kart, QStringLiteral("in"), now - inAgo, 0, 1, QString::fromLatin1(status), 0, 2 });
        if (outAgo >= 0)
            m_pits.append({ kart, QStringLiteral("out"), 0, now - outAgo, 1, QStringLiteral("ok"), 0, 3 });
    };
    // Kart 1 entered 25 s ago and left 20 s ago: a 5 s stop, under the 10 s minimum.
    visit(1, 25000, 20000, "ok");
    // Kart 2's stop is 30 - 15 = 15 s, over the minimum.
    visit(2, 30000, 15000, "add");
    // Kart 3 entered and left at the same moment: a zero stop.
    visit(3, 12000, 12000, "add");
    visit(4, 3000, -1, "ok");
    for (int k = 1; k <= 4; ++k) {
        // Every kart gets one lap, kart k's taking 30000 + 100 × k ms.
        m_data.setLap(0, k, 100 * k);
        m_data.setLap(1, k, 30000 + 100 * k);
    }

    QStringList ids;
    if (monitor == 3) {
        HtmlMonitor3Settings s;
        s.Ch_html_PIT3 = true;
        load(HtmlPages::monitor3(s, m_src, HtmlPages::Mode::File));
        for (int i = 0; i < 4; ++i)
            ids << QStringLiteral("pitline%1").arg(i);
    } else {
        HtmlMonitor6Settings s;
        // A show time of 120 s keeps visits that ended 12 to 20 s ago on the board.
        s.ed_html_after_PITOut_time6 = 120;
        load(HtmlPages::monitor6(s, m_src));
        for (int i = 0; i < 4; ++i)
            ids << QStringLiteral("pitlineV%1").arg(i);
    }
    // The page's script fills the lines after load, so the test waits until the first line has
    // content.
    QTRY_VERIFY(!eval(QStringLiteral("document.getElementById('%1').innerHTML").arg(ids[0])).toString().isEmpty());
    const auto html
        = [&](int i) { return eval(QStringLiteral("document.getElementById('%1').innerHTML").arg(ids[i])).toString(); };
    // The test reads line i as kart i + 1. The expected colours are red for the 5 s stop, green
    // for 15 s and yellow for the zero stop.
    QVERIFY2(html(0).contains(QStringLiteral("<font color=\"#FF0000\">00:00:05.")), qPrintable(html(0)));
    QVERIFY2(html(1).contains(QStringLiteral("<font color=\"#00FF00\">00:00:15.")), qPrintable(html(1)));
    QVERIFY2(html(2).contains(QStringLiteral("<font color=\"#FFFF00\">00:00:00.0")), qPrintable(html(2)));
    // Still in the lane under the minimum: the running time in the cell's own colour.
    QVERIFY2(!html(3).contains(QStringLiteral("<font")), qPrintable(html(3)));
    QVERIFY2(html(3).contains(QStringLiteral("00:00:0")), qPrintable(html(3)));
    // Monitor 3 puts the kart number at the start of the same cell, while the PIT board has its
    // own kart cell, pitlineK0.
    if (monitor == 3)
        QVERIFY(html(0).startsWith(QStringLiteral("1 ")));
    else
        QCOMPARE(text(QStringLiteral("pitlineK0")), QStringLiteral("1"));
}

void HtmlBrowserTest::footerRotates()
{
    for (int p = 1; p <= 10; ++p) {
        // Positions 1 to 10, each active and dated now; position p's time is 28000 + p ms.
        Top10Slot &slot = m_top10.slot(p);
        slot.Aktivni = QStringLiteral("Ano");
        slot.Datum = m_src.now;
        slot.Jmeno = QStringLiteral("Jezdec%1").arg(p);
        slot.Cas = 28000 + p;
    }
    HtmlMonitor3Settings s;
    s.s_html_zap_refresh3 = 2;
    s.s_html_zap_pocet_udaju3 = 5; // two lines: positions 1-5, 6-10
    load(HtmlPages::monitor3(s, m_src, HtmlPages::Mode::File));
    QSet<QString> seen;
    // Polls every 500 ms up to 14 times, about 7 s, and stops once both footer lines have been
    // seen. The trailing space in "Jezdec1 " keeps Jezdec10 from matching.
    for (int i = 0; i < 14 && seen.size() < 2; ++i) {
        const QString footer = text(QStringLiteral("zapati"));
        // Exactly one of the two lines may be on show at a time.
        QVERIFY2(footer.contains(QStringLiteral("Jezdec1 ")) != footer.contains(QStringLiteral("Jezdec6 ")),
            qPrintable(footer));
        seen.insert(footer.contains(QStringLiteral("Jezdec1 ")) ? QStringLiteral("first") : QStringLiteral("second"));
        QTest::qWait(500);
    }
    QCOMPARE(seen.size(), 2);
}

void HtmlBrowserTest::pitBoardBlankWithoutRace()
{
    const DateTimeMs now = wallNow();
    // A kart that has been in the lane for 3 s, while the race ended 1 s ago.
    m_pits.append({ 7, QStringLiteral("in"), now - 3000, 0, 1, QStringLiteral("ok"), 0, 2 });
    m_race.RaceRunning = false;
    m_race.EndTime = now - 1000;
    load(HtmlPages::monitor6(HtmlMonitor6Settings(), m_src));
    // The header plus one line whose cells must all be blank.
    QCOMPARE(rows(0).size(), 2);
    QCOMPARE(text(QStringLiteral("pitlineK0")).trimmed(), QString());
    QCOMPARE(text(QStringLiteral("pitlineP0")).trimmed(), QString());
    QCOMPARE(text(QStringLiteral("pitlineV0")).trimmed(), QString());
    // The same visit while the race runs is on the board.
    m_race.RaceRunning = true;
    load(HtmlPages::monitor6(HtmlMonitor6Settings(), m_src));
    QCOMPARE(text(QStringLiteral("pitlineK0")), QStringLiteral("7"));
}

void HtmlBrowserTest::pageFillsItsWindow_data()
{
    QTest::addColumn<int>("monitor");
    QTest::addColumn<int>("headingTable");
    QTest::addColumn<QStringList>("headings");
    // The columns are the monitor, the index of the table holding the headings, and the heading
    // texts expected in order.
    QTest::newRow("results board, every column") << 3 << 1
                                                 << QStringList { "Pořadí", "Číslo", "Jezdec", "Stát", "Kolo",
                                                        "Čas kola", "Odstup", "Nej. kolo", "Rozdíl", "Změna", "PIT" };
    QTest::newRow("running standings") << 1 << 0
                                       << QStringList { "Pořadí", "Kára", "Jméno", "Kola", "Poslední", "Nejlepší",
                                              "Ztráta" };
    QTest::newRow("PIT board") << 6 << 0 << QStringList { "Číslo káry", "PIT STOP", "Čas od vjezdu" };
}

void HtmlBrowserTest::pageFillsItsWindow()
{
    QFETCH(int, monitor);
    QFETCH(int, headingTable);
    QFETCH(QStringList, headings);
    // Ten karts with laps, names as long as the board shows, differences in both colours, and a
    // PIT visit each, so that every column has its widest content.
    const DateTimeMs now = wallNow();
    m_src.pitDuplex = true;
    // With k = 10 a name reaches 20 characters. Lap 2 is 30000, 30900 or 31800 ms depending on k %
    // 3, and each visit lasts 20000 + 36 × k ms.
    for (int k = 1; k <= 10; ++k) {
        m_data.setLap(0, k, 100 * k);
        m_data.setLap(1, k, 31000 + 700 * k);
        m_data.setLap(2, k, 30000 + 900 * (k % 3));
        m_data.DriverName[size_t(k)] = QStringLiteral("Šťastný Maxmilián %1").arg(k);
        m_pits.append({ k, QStringLiteral("in"), now - 40000 + k, 0, 1, QStringLiteral("ok"), 0, 2 });
        m_pits.append({ k, QStringLiteral("out"), 0, now - 20000 + 37 * k, 1, QStringLiteral("ok"), 0, 3 });
    }
    QStringList page;
    if (monitor == 3) {
        HtmlMonitor3Settings s;
        s.Ch_html_PIT3 = true;
        s.Ch_html_vlajka3 = true;
        s.R_html_typ_milisekundy3 = 1;
        s.ed_html3_jezdec_delka = 20;
        page = HtmlPages::monitor3(s, m_src, HtmlPages::Mode::File);
    } else if (monitor == 1) {
        HtmlMonitor1Settings s;
        s.ed_html1_jezdecdelka = 20;
        s.R_html_typ_milisekundy1 = 1;
        page = HtmlPages::monitor1(s, m_src);
    } else {
        page = HtmlPages::monitor6(HtmlMonitor6Settings(), m_src);
    }

    QWebEngineView view;
    // The page is shown in a real view so that it has a window size to fit.
    view.setPage(m_page);
    // What the page measures of itself: whether it scrolls, its headings' boxes, its type.
    const QString measure = QStringLiteral(
        "(function () { var v = document.scrollingElement || document.documentElement;"
        "var cells = Array.from(document.querySelectorAll('table')[%1].rows[0].cells);"
        "var spans = cells.map(c => c.querySelector('span'));"
        "return JSON.stringify({ scrollW: v.scrollWidth, clientW: v.clientWidth, scrollH: v.scrollHeight,"
        "clientH: v.clientHeight, innerH: window.innerHeight, texts: cells.map(c => c.innerText.trim()),"
        "boxes: spans.map(s => { var r = s.getBoundingClientRect(); return [r.left, r.right]; }),"
        "font: parseFloat(getComputedStyle(spans[0]).fontSize) }); })()")
                                .arg(headingTable);
    // Resizes and shows the view, then loads the page afresh so that it fits the new size at load
    // time, and returns the parsed measurements.
    const auto measured = [&](const QSize &size) {
        view.resize(size);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qWarning("the view was not exposed");
        load(page);
        // The page fits itself at load; give a resize that came after it a moment.
        QTest::qWait(300);
        return QJsonDocument::fromJson(eval(measure).toString().toUtf8()).object();
    };

    const QJsonObject small = measured(QSize(640, 480));
    // At 640 x 480 nothing may scroll in either direction.
    QVERIFY2(small.value("scrollW").toInt() <= small.value("clientW").toInt(),
        qPrintable(QStringLiteral("%1 > %2").arg(small.value("scrollW").toInt()).arg(small.value("clientW").toInt())));
    QVERIFY(small.value("scrollH").toInt() <= small.value("clientH").toInt());
    QStringList texts;
    for (const QJsonValue &t : small.value("texts").toArray())
        texts.append(t.toString());
    QCOMPARE(texts, headings);
    // Every heading on its own, with a gap before the next.
    const QJsonArray boxes = small.value("boxes").toArray();
    // Each heading's text must start at least 2 px to the right of the end of the previous one.
    for (int i = 1; i < boxes.size(); ++i) {
        const double previousRight = boxes[i - 1].toArray()[1].toDouble();
        const double left = boxes[i].toArray()[0].toDouble();
        QVERIFY2(left >= previousRight + 2, qPrintable(texts[i - 1] + QStringLiteral(" runs into ") + texts[i]));
    }

    // The same page on a full HD screen: larger type, the screen filled, still without scrolling.
    const QJsonObject large = measured(QSize(1920, 1080));
    // The type must grow by at least 1.5 times from 640 x 480 to 1920 x 1080.
    QVERIFY2(large.value("font").toDouble() >= 1.5 * small.value("font").toDouble(),
        qPrintable(QStringLiteral("%1 px at 1920 x 1080, %2 px at 640 x 480")
                       .arg(large.value("font").toDouble())
                       .arg(small.value("font").toDouble())));
    QVERIFY(large.value("scrollW").toInt() <= large.value("clientW").toInt());
    QVERIFY(large.value("scrollH").toInt() <= large.value("clientH").toInt());
    // The results board must also fill at least 80 % of the window height, not merely fit inside
    // it.
    if (monitor == 3)
        QVERIFY2(large.value("scrollH").toInt() >= 0.8 * large.value("innerH").toInt(),
            qPrintable(QString::number(large.value("scrollH").toInt())));
    view.hide();
}

int main(int argc, char **argv)
{
    // These variables are set before QApplication is created, because Qt WebEngine reads them at
    // start. They turn off the sandbox and choose the offscreen platform unless a platform was
    // already chosen.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt WebEngine needs shared OpenGL contexts to be set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    HtmlBrowserTest test;
    // Runs the private slots as tests, with init before and cleanup after each one.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ui_htmlbrowser.moc"
