// A monitor window follows its page in place: a real browser view, its content read from the DOM
// and compared with the same page loaded afresh.

#include "common/timevalue.h"
#include "monitors/htmlmonitors.h"
#include "monitors/htmlpages.h"
#include "monitors/pagefile.h"
#include "monitors/ui/htmlmonitorwindow.h"
#include "race/pitlog.h"
#include "race/racedata.h"
#include "race/racestate.h"
#include "race/top10.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace lapora;

namespace {

DateTimeMs wallNow()
{
    return fromQDateTime(QDateTime::currentDateTime());
}

QVariant evalIn(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    for (QDeadlineTimer deadline(10000); !done && !deadline.hasExpired();)
        QTest::qWait(5);
    if (!done)
        qWarning("the page did not answer a script in 10 s");
    return result;
}

// The cells of every table but the first of monitor 3 (its clock), as text, one line per row.
const char *kTablesText = "Array.from(document.querySelectorAll('table')).slice(%1).map(t => Array.from(t.rows)"
                          ".map(r => Array.from(r.cells).map(c => c.innerText.trim()).join('|')).join('\\n'))"
                          ".join('\\n--\\n')";

} // namespace

class PageUpdateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void changedPageUpdatesInPlace_data();
    void changedPageUpdatesInPlace();
    void unchangedPageChangesNothing();
    void headChangeLoadsAnew();
    void timersFollowTheRows();
    void sameTextLeavesCellsAlone();

private:
    void addLaps(int kart, int laps, Ms lap);
    QByteArray write(const QStringList &lines);
    void showAndWait(const QByteArray &page);
    QVariant eval(const QString &script) { return evalIn(m_window->view()->page(), script); }
    // The page's tables (from the first-th) as they show in the window, and as the same text shows
    // when loaded afresh in a page of its own.
    QString shownTables(int first);
    QString freshTables(const QByteArray &page, int first);
    QStringList monitor3();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<HtmlMonitorWindow> m_window;
    RaceState m_race;
    RaceData m_data;
    PitLog m_pits;
    Top10 m_top10;
    HtmlPageSources m_src;
    HtmlMonitor3Settings m_s3;
};

void PageUpdateTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("monitor.html"));
    m_window = std::make_unique<HtmlMonitorWindow>(3);
    m_window->resize(800, 600);
    m_window->show();
    m_race = RaceState();
    m_data = RaceData();
    m_pits.clear();
    m_top10.clear();
    const DateTimeMs now = wallNow();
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
    m_src.trackName = QStringLiteral("Okruh");
    m_src.now = now;
    m_src.programStart = now - hms(0, 30, 0);
    m_src.pitDuplex = true;
    m_s3 = HtmlMonitor3Settings();
    m_s3.Ch_html_PIT3 = true;
    m_s3.s_html_udaju3 = 8;
    for (int k = 1; k <= 5; ++k)
        addLaps(k, 2, 30000 + k * 100);
}

void PageUpdateTest::cleanup()
{
    QTest::qWait(600); // a round of the page's timers after the last change
    QCOMPARE(eval(QStringLiteral("(window.pageErrors || []).join('\\n')")).toString(), QString());
    m_window.reset();
    m_dir.reset();
}

void PageUpdateTest::addLaps(int kart, int laps, Ms lap)
{
    int first = 1;
    while (m_data.lap(first, kart) != 0)
        ++first;
    if (first == 1)
        m_data.setLap(0, kart, 500 + kart);
    for (int i = 0; i < laps; ++i)
        m_data.setLap(first + i, kart, lap);
}

QStringList PageUpdateTest::monitor3()
{
    return HtmlPages::monitor3(m_s3, m_src, HtmlPages::Mode::File);
}

QByteArray PageUpdateTest::write(const QStringList &lines)
{
    const QByteArray bytes = HtmlMonitors::pageBytes(lines);
    if (!PageFile::replace(m_path, bytes))
        qWarning("the page could not be written");
    return bytes;
}

void PageUpdateTest::showAndWait(const QByteArray &page)
{
    QSignalSpy shown(m_window.get(), &HtmlMonitorWindow::pageShown);
    m_window->showPage(m_path, page);
    QVERIFY(shown.wait(20000));
    // Every error of the page's scripts from here on is kept (checked at the end of each test).
    eval(QStringLiteral("if (!window.pageErrors) { window.pageErrors = [];"
                        " window.addEventListener('error', e => window.pageErrors.push(e.message)); }"));
}

QString PageUpdateTest::shownTables(int first)
{
    return eval(QString::fromLatin1(kTablesText).arg(first)).toString();
}

QString PageUpdateTest::freshTables(const QByteArray &page, int first)
{
    const QString path = m_dir->filePath(QStringLiteral("fresh.html"));
    if (!PageFile::replace(path, page))
        return QStringLiteral("(not written)");
    QWebEnginePage fresh;
    QSignalSpy loaded(&fresh, &QWebEnginePage::loadFinished);
    fresh.load(QUrl::fromLocalFile(path));
    if (!loaded.wait(20000))
        return QStringLiteral("(not loaded)");
    return evalIn(&fresh, QString::fromLatin1(kTablesText).arg(first)).toString();
}

void PageUpdateTest::changedPageUpdatesInPlace_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a lap changes the order") << "lap";
    QTest::newRow("new karts add rows") << "karts";
    QTest::newRow("karts leave the board") << "fewer";
    QTest::newRow("a kart enters the PIT lane") << "pit";
    QTest::newRow("a name with markup") << "name";
}

void PageUpdateTest::changedPageUpdatesInPlace()
{
    QFETCH(QString, change);
    m_s3.ch_html_zapati3 = false; // its rotation follows the clock
    m_s3.Ch_html_jezdec3 = true;
    showAndWait(write(monitor3()));
    QCOMPARE(m_window->loads(), 1);
    // A mark that a load would remove.
    eval(QStringLiteral("window.keptMark = 42"));

    if (change == QLatin1String("lap")) {
        addLaps(5, 1, 29000);
    } else if (change == QLatin1String("karts")) {
        for (int k = 6; k <= 9; ++k)
            addLaps(k, 1, 31000);
    } else if (change == QLatin1String("fewer")) {
        m_s3.s_html_udaju3 = 3;
    } else if (change == QLatin1String("pit")) {
        // A visit that is over: its time stands still.
        const DateTimeMs now = wallNow();
        m_pits.append({ 2, QStringLiteral("in"), now - 30000, 0, 1, QStringLiteral("ok"), 0, 2 });
        m_pits.append({ 2, QStringLiteral("out"), 0, now - 10000, 1, QStringLiteral("ok"), 0, 3 });
    } else {
        m_data.DriverName[4] = QStringLiteral("<b>Eva & \"Jo\"</b>");
        m_s3.ed_html3_jezdec_delka = 20;
    }
    const QByteArray changed = write(monitor3());
    showAndWait(changed);
    QCOMPARE(m_window->loads(), 1);
    QCOMPARE(m_window->inPlaceUpdates(), 1);
    QCOMPARE(eval(QStringLiteral("window.keptMark")).toInt(), 42);
    // Everything below the clock reads as the new page loaded afresh, the PIT timers' cells too.
    const QString fresh = freshTables(changed, 1);
    const QString shown = shownTables(1);
    QCOMPARE(shown, fresh);
    if (change == QLatin1String("pit"))
        QVERIFY2(shown.contains(QStringLiteral("|1 00:00:20.0")), qPrintable(shown));
    if (change == QLatin1String("name"))
        QVERIFY(shown.contains(QStringLiteral("<b>Eva & \"Jo\"</b>")));
    // The clock and the countdown run on.
    QVERIFY(!eval(QStringLiteral("document.getElementById('cas').innerText")).toString().isEmpty());
    QVERIFY(!eval(QStringLiteral("document.getElementById('dokonce').innerText")).toString().isEmpty());
}

void PageUpdateTest::unchangedPageChangesNothing()
{
    const QByteArray page = write(monitor3());
    showAndWait(page);
    QSignalSpy shown(m_window.get(), &HtmlMonitorWindow::pageShown);
    QSignalSpy started(m_window->view(), &QWebEngineView::loadStarted);
    m_window->showPage(m_path, page);
    m_window->showPage(m_path, write(monitor3()));
    QTest::qWait(300);
    QCOMPARE(shown.count(), 0);
    QCOMPARE(started.count(), 0);
    QCOMPARE(m_window->loads(), 1);
    QCOMPARE(m_window->inPlaceUpdates(), 0);
}

void PageUpdateTest::headChangeLoadsAnew()
{
    showAndWait(write(monitor3()));
    eval(QStringLiteral("window.keptMark = 42"));
    // With an external browser the page refreshes itself: a line in its head.
    m_s3.ch_html_useexternal3 = true;
    m_s3.S_Html_Obnoveni3 = 9;
    const QByteArray changed = write(monitor3());
    showAndWait(changed);
    QCOMPARE(m_window->loads(), 2);
    QCOMPARE(m_window->inPlaceUpdates(), 0);
    QVERIFY(eval(QStringLiteral("window.keptMark")).isNull());
    QCOMPARE(eval(QStringLiteral("document.querySelector('meta[http-equiv=refresh]').content")).toString(),
        QStringLiteral("9"));
    QCOMPARE(shownTables(1), freshTables(changed, 1));
    // A text that is no page at all: loaded as it is.
    showAndWait(write({ QStringLiteral("plain") }));
    QCOMPARE(m_window->loads(), 3);
    QCOMPARE(eval(QStringLiteral("document.body.innerText")).toString(), QStringLiteral("plain"));
}

void PageUpdateTest::timersFollowTheRows()
{
    // Clock, countdown, footer and one PIT timer per row.
    m_s3.ch_html_zapati3 = true;
    showAndWait(write(monitor3()));
    QCOMPARE(eval(QStringLiteral("window.__laporaPage.timers()")).toInt(), 3 + 5);
    // The browser runs one timer per period: the PIT timers' 250 ms, and 1 s for the clock, the
    // countdown, the footer and the page's fitting.
    QCOMPARE(eval(QStringLiteral("window.__laporaPage.browserTimers()")).toInt(), 2);
    for (int k = 6; k <= 7; ++k)
        addLaps(k, 3, 31000);
    showAndWait(write(monitor3()));
    QCOMPARE(eval(QStringLiteral("window.__laporaPage.timers()")).toInt(), 3 + 7);
    addLaps(1, 2, 29000);
    showAndWait(write(monitor3()));
    QCOMPARE(eval(QStringLiteral("window.__laporaPage.timers()")).toInt(), 3 + 7);
    m_s3.s_html_udaju3 = 2;
    showAndWait(write(monitor3()));
    QCOMPARE(eval(QStringLiteral("window.__laporaPage.timers()")).toInt(), 3 + 2);
    // The race ends: no countdown.
    m_race.RaceRunning = false;
    showAndWait(write(monitor3()));
    QCOMPARE(eval(QStringLiteral("window.__laporaPage.timers()")).toInt(), 2 + 2);
    QCOMPARE(eval(QStringLiteral("window.__laporaPage.browserTimers()")).toInt(), 2);
    // Without rows no PIT timer is left: the 250 ms timer stops.
    m_race.RaceRunning = true;
    m_data = RaceData();
    showAndWait(write(monitor3()));
    QCOMPARE(eval(QStringLiteral("window.__laporaPage.timers()")).toInt(), 3);
    QCOMPARE(eval(QStringLiteral("window.__laporaPage.browserTimers()")).toInt(), 1);
    QCOMPARE(m_window->loads(), 1);
    QCOMPARE(m_window->inPlaceUpdates(), 5);
}

void PageUpdateTest::sameTextLeavesCellsAlone()
{
    // Kart 1 left the PIT lane (its cell keeps its text), kart 2 is in it (its timer runs).
    const DateTimeMs now = wallNow();
    m_pits.append({ 1, QStringLiteral("in"), now - 30000, 0, 1, QStringLiteral("ok"), 0, 2 });
    m_pits.append({ 1, QStringLiteral("out"), 0, now - 5000, 1, QStringLiteral("ok"), 0, 3 });
    m_pits.append({ 2, QStringLiteral("in"), now - 2000, 0, 1, QStringLiteral("ok"), 0, 2 });
    showAndWait(write(monitor3()));
    const QString watch
        = QStringLiteral("window.changes = {};"
                         "for (let i = 0; i < 5; ++i) {"
                         "  const cell = document.getElementById('pitline' + i);"
                         "  new MutationObserver(() => { window.changes[cell.id] = cell.innerText.trim(); })"
                         "    .observe(cell, { childList: true, subtree: true, characterData: true });"
                         "}");
    eval(watch);
    QTest::qWait(1200); // several rounds of the 250 ms PIT timers
    const QStringList changed
        = eval(QStringLiteral("Object.keys(window.changes).map(k => window.changes[k])")).toStringList();
    // Only the running timer's cell changed: the visit number, then the time in the lane.
    QCOMPARE(changed.size(), 1);
    QVERIFY2(changed.first().startsWith(QStringLiteral("1 00:00:0")), qPrintable(changed.first()));
    const QString rows = shownTables(1);
    QVERIFY2(rows.contains(QStringLiteral("|1 00:00:25.0")), qPrintable(rows));
}

QTEST_MAIN(PageUpdateTest)
#include "tst_ui_pageupdate.moc"
