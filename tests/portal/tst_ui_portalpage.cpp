// A race page of the results site in a real browser engine, on a phone's width: the laps of
// every kart with the best one marked, the lap chart drawn, nothing wider than the screen but
// the tables that scroll on their own, a driver's name that is markup shown as text.

#include "portal/portalchain.h"
#include "portal/portalserver.h"
#include "portal/portalsite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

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

// What the page shows: the laps table as text, the marked cells and their colour, the chart's
// lines with their drawn size, the widths.
const char kShownScript[] = R"JS((() => {
  const laps = document.querySelector('table.laps');
  const best = [...document.querySelectorAll('td.best')];
  return JSON.stringify({
    width: window.innerWidth,
    overflow: document.documentElement.scrollWidth > window.innerWidth,
    lapRows: [...laps.rows].map(tr => [...tr.cells].map(c => c.textContent)),
    best: best.map(td => td.dataset.kart + '=' + td.textContent),
    bestColour: best.length ? getComputedStyle(best[0]).backgroundColor : '',
    plainColour: getComputedStyle(laps.querySelector('td:not(.best)')).backgroundColor,
    lines: [...document.querySelectorAll('svg.lapchart polyline')].map(p => {
      const r = p.getBoundingClientRect();
      return r.width > 100 && r.right <= window.innerWidth;
    }),
    scripts: document.querySelectorAll('script').length,
    names: [...document.querySelectorAll('table.standings td:nth-child(3)')].map(td => td.textContent)
  });
})())JS";

} // namespace

class TestUiPortalPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void racePageShowsTheLaps();
};

void TestUiPortalPage::racePageShowsTheLaps()
{
    QString why;
    if (!TestPgCluster::available(&why))
        QFAIL(qPrintable(why));
    PortalChain chain;
    PortalSite site(chain.conninfo());
    QString error;
    QVERIFY2(site.open(&error), qPrintable(error));
    PortalServer server(site);
    QVERIFY2(server.start(0, &error), qPrintable(error));

    QWebEngineProfile profile;
    QWebEngineView view;
    auto *page = new QWebEnginePage(&profile, &view);
    view.setPage(page);
    view.resize(390, 844);
    view.show();
    bool loaded = false;
    connect(page, &QWebEnginePage::loadFinished, this, [&](bool ok) { loaded = ok; });
    view.load(QUrl(QStringLiteral("http://127.0.0.1:%1/zavod/BRNO1/%2").arg(server.port()).arg(chain.raceIds[0])));
    QTRY_VERIFY_WITH_TIMEOUT(loaded, 30000);

    const QJsonObject shown
        = QJsonDocument::fromJson(evaluate(*page, QLatin1String(kShownScript)).toByteArray()).object();
    QVERIFY2(!shown.isEmpty(), "the page's script gave nothing");
    QCOMPARE(shown.value(QStringLiteral("width")).toInt(), 390);
    QVERIFY(!shown.value(QStringLiteral("overflow")).toBool());

    // A header row and four laps; kart 1's column holds its four laps.
    const QJsonArray rows = shown.value(QStringLiteral("lapRows")).toArray();
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows[0].toArray().size(), 4); // "Kolo" and three karts
    QStringList kart1;
    for (int lap = 1; lap <= 4; ++lap)
        kart1.append(rows[lap].toArray()[1].toString());
    QCOMPARE(kart1, QStringList({ "31,411", "31,010", "31,413", "31,414" }));
    QCOMPARE(shown.value(QStringLiteral("best")).toArray().toVariantList(),
        QVariantList({ "1=31,010", "2=31,020", "3=31,030" }));
    QVERIFY(
        shown.value(QStringLiteral("bestColour")).toString() != shown.value(QStringLiteral("plainColour")).toString());

    // The chart: one drawn line per kart, within the screen.
    QCOMPARE(shown.value(QStringLiteral("lines")).toArray().toVariantList(), QVariantList({ true, true, true }));
    // The name that is markup is text; the page runs no script at all.
    QCOMPARE(shown.value(QStringLiteral("scripts")).toInt(), 0);
    QCOMPARE(shown.value(QStringLiteral("names")).toArray().toVariantList(),
        QVariantList({ "Jan Novák", "Eva Dvořáková", "<script>alert(1)</script>" }));
}

QTEST_MAIN(TestUiPortalPage)
#include "tst_ui_portalpage.moc"
