#include "monitors/monitorsettings.h"
#include "support/racefixture.h"
#include "web/livewebprocess.h"
#include "web/racejson.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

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

QTEST_MAIN(TestUiLivePage)
#include "tst_ui_livepage.moc"
