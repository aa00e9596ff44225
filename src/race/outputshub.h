#pragma once

#include "race/raceoutputs.h"

#include <QList>

// Hands the race engine's refreshes to every display that has joined: the main window now,
// the monitors and TCP servers as they come.
//
// The events of one received reply (up to 29 passes) form a batch: between beginBatch() and
// endBatch() the rebuilds of whole views and pages wait, and each runs once at the end of the
// batch, in the order it was first asked for. What the displays show after a reply is the
// same; a busy reply rebuilds each view once instead of once per pass. Pass rows, clearing,
// closing the settings window and the end signal are never deferred. Replies are handled one
// after the other (nothing on the race path waits for the operator), so batches never nest: a
// begin inside a batch joins it, and the first end runs what waited.
class OutputsHub : public RaceOutputs
{
public:
    void add(RaceOutputs *outputs) { m_outputs.append(outputs); }
    // The console's own window is refreshed before the outputs that run on their own.
    void addFirst(RaceOutputs *outputs) { m_outputs.prepend(outputs); }

    void beginBatch() { m_inBatch = true; }
    void endBatch();
    bool inBatch() const { return m_inBatch; }

    bool isOn(Output o) const override;
    void refresh(Output o, bool raceRunning) override;
    void clearPassLists() override;
    void addPassRow(int kart, const QString &timeText, bool ignored, bool restored) override;
    void refreshTrackPanel() override;
    void closeSettingsWindow() override;
    void rebuildLapChart() override;
    void rebuildPitPanel() override;
    void signalRaceEndOnMonitor4() override;

private:
    enum class Rebuild { Output, TrackPanel, LapChart, PitPanel };
    struct Waiting {
        Rebuild what;
        Output output;
        bool raceRunning;
    };
    // Returns true when the rebuild was put off to the end of the batch.
    bool defer(Rebuild what, Output output = Output::HtmlMonitor1, bool raceRunning = false);
    void run(const Waiting &w);

    QList<RaceOutputs *> m_outputs;
    bool m_inBatch = false;
    QList<Waiting> m_waiting;
};
