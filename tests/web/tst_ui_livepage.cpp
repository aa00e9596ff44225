#include "monitors/monitorsettings.h"
#include "support/racefixture.h"
#include "web/livewebprocess.h"
#include "web/racejson.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

using namespace lapora;
using Output = RaceOutputs::Output;

namespace {

int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("no free port");
    return probe.serverPort();
}

// Runs a script in the page and waits for its result.
QVariant evaluate(QWebEnginePage &page, const QString &script)
{
    QVariant result;
    bool done = false;
    page.runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        return QVariant();
    return result;
}

} // namespace

// The phone page in a real browser engine, served by the web process as the console runs it: it
// shows the standings it reads, and a pass in the race reaches it through the push channel,
// without a reload.
class TestUiLivePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void standingsAppearAndFollowPasses();
    void phoneThroughCoolDownAndEnd();
};

void TestUiLivePage::standingsAppearAndFollowPasses()
{
    RaceFixture f;
    HtmlMonitor3Settings monitor3;
    f.track.nazev = QStringLiteral("Hala <Sever>");
    LiveWebProcess server([&] {
        return RaceJson::build(f.engine->state(), f.engine->data(), f.track.nazev, monitor3, f.clock.now(), 0);
    });
    const int port = freePort();
    QVERIFY(server.start(quint16(port)));
    QTRY_VERIFY_WITH_TIMEOUT(server.isListening(), 10000);

    f.engine->startButton();
    f.addLap(12, 0, 2000);
    f.addLap(12, 1, 41234);
    f.addLap(4, 0, 2500);
    QStringList names(99);
    names[11] = QStringLiteral("<img src=x onerror=alert(1)>Eva");
    QVERIFY(f.engine->setDriverNames(names));
    server.pushNow();

    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    bool loaded = false;
    connect(&page, &QWebEnginePage::loadFinished, this, [&](bool ok) { loaded = ok; });
    page.load(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    QTRY_VERIFY_WITH_TIMEOUT(loaded, 30000);

    const QString rows = QStringLiteral(
        "JSON.stringify([...document.querySelectorAll('#rows tr')].map(tr => [...tr.cells].map(c => c.textContent)))");
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(page, rows).toString().contains(QStringLiteral("41.234")), 10000);
    QCOMPARE(evaluate(page, QStringLiteral("document.getElementById('track').textContent")).toString(), f.track.nazev);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, QStringLiteral("document.getElementById('state').textContent")).toString(),
        QStringLiteral("Živě"), 10000);
    QCOMPARE(evaluate(page, QStringLiteral("document.getElementById('status').textContent")).toString(),
        QStringLiteral("probíhá"));
    // A name is text, never markup.
    QCOMPARE(evaluate(page, QStringLiteral("document.querySelectorAll('#rows img').length")).toInt(), 0);
    QVERIFY(evaluate(page, rows).toString().contains(QStringLiteral("<img src=x onerror=alert(1)>Eva")));
    QCOMPARE(evaluate(page, QStringLiteral("document.querySelectorAll('#rows tr').length")).toInt(), 2);

    // Mark the document: a reload would lose the mark.
    evaluate(page, QStringLiteral("window.notReloaded = true"));
    f.addLap(4, 1, 39876);
    QElapsedTimer timer;
    timer.start();
    server.feed().refresh(Output::LiveWeb, true);
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(page, rows).toString().contains(QStringLiteral("39.876")), 5000);
    // The time is shown, not asserted: the benchmark measures it.
    qInfo("the pass reached the page after %lld ms", timer.elapsed());
    QCOMPARE(evaluate(page, QStringLiteral("window.notReloaded === true")).toBool(), true);
    // Both karts have one lap now; kart 4 has the smaller total time (42.376 s against 43.234 s).
    const QString first = evaluate(page, QStringLiteral("document.querySelector('#rows tr').dataset.kart")).toString();
    QCOMPARE(first, QStringLiteral("4"));

    // The server goes away: the page says it is reconnecting.
    server.stop();
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, QStringLiteral("document.getElementById('state').textContent")).toString(),
        QStringLiteral("Obnovuji spojení…"), 10000);
}

namespace {

// What a phone shows: the header, the heading above the results and, per row, the position, the
// laps and the gap (the last column), and whether the gap is on the screen.
const char kPhoneScript[] = R"JS((() => {
  const shown = (id, textId) => {
    const e = document.getElementById(id), t = document.getElementById(textId || id);
    return e && t && e.offsetParent !== null ? t.textContent : '';
  };
  return JSON.stringify({
    width: window.innerWidth,
    overflow: document.documentElement.scrollWidth > window.innerWidth,
    status: shown('status'),
    caption: shown('caption'),
    countdownLabel: shown('countdownBox', 'countdownLabel'),
    countdown: shown('countdown'),
    gapHeader: document.querySelector('thead th:last-child').getBoundingClientRect().width > 0,
    rows: [...document.querySelectorAll('#rows tr')].map(tr => {
      const cell = tr.cells[tr.cells.length - 1], gap = cell.getBoundingClientRect();
      return { kart: tr.dataset.kart, pos: tr.cells[0].textContent, laps: tr.cells[3].textContent,
               gap: cell.textContent, gapShown: gap.width > 0 && gap.right <= window.innerWidth };
    })
  });
})())JS";

QJsonObject phone(QWebEnginePage &page)
{
    return QJsonDocument::fromJson(evaluate(page, QString::fromLatin1(kPhoneScript)).toString().toUtf8()).object();
}

// Saves what the phone shows when LAPORA_SCREENSHOTS names a folder.
void screenshot(QWebEngineView &view, const QString &name)
{
    const QString folder = qEnvironmentVariable("LAPORA_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QTest::qWait(300); // the compositor's next frame
    QVERIFY(view.grab().save(folder + u'/' + name));
}

} // namespace

// A phone of 390 × 844 through the end of a race: in the cool-down the page says so and counts the
// cool-down down, after the end it shows the final results until the next start; the gap (or the
// laps behind) is on the screen in every phase, and a kart without a lap has no position.
void TestUiLivePage::phoneThroughCoolDownAndEnd()
{
    RaceFixture f;
    HtmlMonitor3Settings monitor3;
    monitor3.ch_html_nulprujezd3 = true;
    f.track.minuty = 10;
    f.track.Ed_Prodleva = 30;
    LiveWebProcess server([&] {
        return RaceJson::build(f.engine->state(), f.engine->data(), f.track.nazev, monitor3, f.clock.now(), 0);
    });
    const int port = freePort();
    QVERIFY(server.start(quint16(port)));
    QTRY_VERIFY_WITH_TIMEOUT(server.isListening(), 10000);

    f.engine->startButton();
    QStringList names(99);
    names[11] = QStringLiteral("Jiří Novotný");
    names[3] = QStringLiteral("Eva Svobodová-Černá");
    names[20] = QStringLiteral("Petr Říha");
    names[6] = QStringLiteral("Jan Dvořák");
    QVERIFY(f.engine->setDriverNames(names));
    // Kart 12 leads with 3 laps, kart 21 is 1.5 s behind, kart 4 a lap behind, kart 7 has no lap.
    for (int kart : { 12, 21, 4, 7 })
        f.addLap(kart, 0, 2000);
    for (int lap = 1; lap <= 3; ++lap) {
        f.addLap(12, lap, 41000);
        if (lap < 3)
            f.addLap(4, lap, 44000);
        f.addLap(21, lap, 41500);
    }
    // The planned end: the cool-down of 30 s begins; 16 s of it have passed.
    f.clock.set(f.engine->state().PlannedEnd);
    f.engine->onAlarmCheck();
    f.tickCoolDown(16);
    QVERIFY(f.engine->coolDownRunning());
    server.pushNow();

    QWebEngineProfile profile;
    QWebEngineView view;
    QWebEnginePage *page = new QWebEnginePage(&profile, &view);
    view.setPage(page);
    view.resize(390, 844);
    view.show();
    bool loaded = false;
    connect(page, &QWebEnginePage::loadFinished, this, [&](bool ok) { loaded = ok; });
    view.load(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    QTRY_VERIFY_WITH_TIMEOUT(loaded, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(phone(*page).value(QStringLiteral("rows")).toArray().size(), 4, 10000);

    const auto checkRows = [](const QJsonObject &shown) {
        QCOMPARE(shown.value(QStringLiteral("width")).toInt(), 390);
        QVERIFY(!shown.value(QStringLiteral("overflow")).toBool());
        QVERIFY(shown.value(QStringLiteral("gapHeader")).toBool());
        const QJsonArray rows = shown.value(QStringLiteral("rows")).toArray();
        QStringList order, positions, gaps;
        for (const QJsonValue &v : rows) {
            const QJsonObject row = v.toObject();
            order.append(row.value(QStringLiteral("kart")).toString());
            positions.append(row.value(QStringLiteral("pos")).toString());
            gaps.append(row.value(QStringLiteral("gap")).toString());
            QVERIFY2(row.value(QStringLiteral("gapShown")).toBool(), qPrintable(order.last()));
        }
        QCOMPARE(order, QStringList({ "12", "21", "4", "7" }));
        // The kart without a lap is not ranked.
        QCOMPARE(positions, QStringList({ "1", "2", "3", "–" }));
        QCOMPARE(gaps, QStringList({ "", "+0:01.50", "1 kolo", "" }));
    };

    QJsonObject shown = phone(*page);
    checkRows(shown);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(shown.value(QStringLiteral("status")).toString(), QStringLiteral("dojíždění"));
    QCOMPARE(shown.value(QStringLiteral("caption")).toString(), QStringLiteral("Dojíždění – průběžné pořadí"));
    QCOMPARE(shown.value(QStringLiteral("countdownLabel")).toString(), QStringLiteral("skončí za"));
    // 14 s of the cool-down are left (a little less by the time the page asks).
    const QString countdown = shown.value(QStringLiteral("countdown")).toString();
    QVERIFY2(countdown == QLatin1String("0:14") || countdown == QLatin1String("0:13"), qPrintable(countdown));
    screenshot(view, QStringLiteral("phone_390x844_cooldown.png"));

    // The cool-down runs out: the race has ended, its results are final.
    f.tickCoolDown(14);
    QVERIFY(!f.engine->state().RaceRunning);
    server.pushNow();
    QTRY_COMPARE_WITH_TIMEOUT(
        phone(*page).value(QStringLiteral("status")).toString(), QStringLiteral("skončil"), 10000);
    shown = phone(*page);
    checkRows(shown);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(shown.value(QStringLiteral("caption")).toString(), QStringLiteral("Konečné výsledky"));
    QCOMPARE(shown.value(QStringLiteral("countdownLabel")).toString(), QString());
    screenshot(view, QStringLiteral("phone_390x844_final.png"));

    // They stay until the next race starts.
    f.clock.advance(60 * 1000);
    f.engine->startButton();
    server.pushNow();
    QTRY_COMPARE_WITH_TIMEOUT(
        phone(*page).value(QStringLiteral("status")).toString(), QStringLiteral("probíhá"), 10000);
    shown = phone(*page);
    QCOMPARE(shown.value(QStringLiteral("caption")).toString(), QStringLiteral("Průběžné pořadí"));
    QCOMPARE(shown.value(QStringLiteral("rows")).toArray().size(), 0);
    QCOMPARE(shown.value(QStringLiteral("countdownLabel")).toString(), QStringLiteral("Do konce"));
    const QString planned = shown.value(QStringLiteral("countdown")).toString();
    QVERIFY2(planned == QLatin1String("10:00") || planned == QLatin1String("9:59"), qPrintable(planned));
}

QTEST_MAIN(TestUiLivePage)
#include "tst_ui_livepage.moc"
