/*
 * Tests OutputsHub, which passes each output call on to every RaceOutputs added to it. A recording
 * double logs each call as a text line and reports TcpServer2 as off. Outside a batch every call
 * reaches the outputs at once. Between beginBatch and endBatch, pass rows and the end signal still
 * go through immediately. Rebuilds and refreshes are held and run once each when the batch ends.
 */
#include "race/outputshub.h"

#include <QTest>

using Output = RaceOutputs::Output;

namespace {

// Writes every call it gets as a line.
class RecordingOutputs : public RaceOutputs
{
public:
    QStringList calls;

    // Every output except TcpServer2 reports on, so the expected lines show which refreshes the
    // hub drops for an output that is off.
    bool isOn(Output o) const override { return o != Output::TcpServer2; }
    void refresh(Output o, bool raceRunning) override
    {
        // The output is logged as its enum number, so a refresh of HtmlMonitor3 while running
        // becomes "refresh 2 running".
        calls << QStringLiteral("refresh %1 %2").arg(int(o)).arg(raceRunning ? "running" : "stopped");
    }
    void clearPassLists() override { calls << QStringLiteral("clear"); }
    void addPassRow(int kart, const QString &timeText, bool, bool) override
    {
        calls << QStringLiteral("row %1 %2").arg(kart).arg(timeText);
    }
    void refreshTrackPanel() override { calls << QStringLiteral("trackPanel"); }
    void rebuildLapChart() override { calls << QStringLiteral("lapChart"); }
    void rebuildPitPanel() override { calls << QStringLiteral("pitPanel"); }
    void signalRaceEndOnMonitor4() override { calls << QStringLiteral("endSignal"); }
};

} // namespace

class OutputsHubTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outsideABatchEverythingRunsAtOnce();
    void aBatchRebuildsEachViewOnceAtItsEnd();
    void aBeginInsideABatchJoinsIt();
};

void OutputsHubTest::outsideABatchEverythingRunsAtOnce()
{
    RecordingOutputs a, b;
    OutputsHub hub;
    hub.add(&a);
    hub.add(&b);
    hub.refresh(Output::HtmlMonitor3, true);
    hub.refresh(Output::TcpServer2, true); // off in both
    hub.rebuildLapChart();
    hub.rebuildLapChart();
    // Outside a batch repeated rebuilds are not merged: two rebuildLapChart calls give two
    // "lapChart" lines.
    const QStringList expected { "refresh 2 running", "lapChart", "lapChart" };
    QCOMPARE(a.calls, expected);
    QCOMPARE(b.calls, expected);
}

void OutputsHubTest::aBatchRebuildsEachViewOnceAtItsEnd()
{
    RecordingOutputs out;
    OutputsHub hub;
    hub.add(&out);
    hub.beginBatch();
    for (int kart = 1; kart <= 3; ++kart) {
        hub.addPassRow(kart, QStringLiteral("00:42.000"), false, false);
        hub.rebuildLapChart();
        hub.refresh(Output::HtmlMonitor1, true);
        hub.refresh(Output::TcpServer1, true);
    }
    hub.refreshTrackPanel();
    hub.signalRaceEndOnMonitor4();
    // The cool-down began with the last pass: the sign hears the latest word.
    hub.refresh(Output::TcpServer1, false);
    // Rows and the end signal went through at once; nothing was rebuilt yet.
    QCOMPARE(out.calls, QStringList({ "row 1 00:42.000", "row 2 00:42.000", "row 3 00:42.000", "endSignal" }));
    out.calls.clear();
    hub.endBatch();
    // Each held refresh runs once with the last raceRunning it was given. TcpServer1 was refreshed
    // three times as running and then once as stopped, so it ends as "refresh 3 stopped".
    QCOMPARE(out.calls, QStringList({ "lapChart", "refresh 0 running", "refresh 3 stopped", "trackPanel" }));
    // The batch is over: the next rebuild runs at once, and a stray end changes nothing.
    out.calls.clear();
    hub.endBatch();
    hub.rebuildPitPanel();
    QCOMPARE(out.calls, QStringList({ "pitPanel" }));
    QVERIFY(!hub.inBatch());
}

void OutputsHubTest::aBeginInsideABatchJoinsIt()
{
    RecordingOutputs out;
    OutputsHub hub;
    hub.add(&out);
    hub.beginBatch();
    hub.rebuildLapChart();
    hub.beginBatch();
    hub.rebuildLapChart();
    hub.rebuildPitPanel();
    QVERIFY(out.calls.isEmpty());
    // The second beginBatch opened no inner batch, so this single endBatch closes the batch and
    // flushes the held work.
    hub.endBatch();
    QCOMPARE(out.calls, QStringList({ "lapChart", "pitPanel" }));
    QVERIFY(!hub.inBatch());
    out.calls.clear();
    hub.endBatch();
    QVERIFY(out.calls.isEmpty());
}

QTEST_GUILESS_MAIN(OutputsHubTest)
#include "tst_outputshub.moc"
