/*
 * Fans each display call out to every joined RaceOutputs, in join order. Whole-view rebuilds go
 * through defer. During a batch, defer keeps one Waiting entry per rebuild kind (per output for
 * Output), and endBatch runs those entries. Outside a batch, and for row, clearing and signal
 * calls, each display is called at once.
 */
#include "race/outputshub.h"

bool OutputsHub::defer(Rebuild what, Output output, bool raceRunning)
{
    if (!m_inBatch)
        return false;
    // Duplicates are matched by kind, and for Output also by which output, so a waiting entry
    // keeps the position of its first request.
    for (Waiting &w : m_waiting) {
        if (w.what == what && (what != Rebuild::Output || w.output == output)) {
            // TCP server 1 tells the sign whether the clock runs: the latest word counts.
            w.raceRunning = raceRunning;
            return true;
        }
    }
    m_waiting.append({ what, output, raceRunning });
    return true;
}

void OutputsHub::endBatch()
{
    if (!m_inBatch)
        return;
    m_inBatch = false;
    // A rebuild may ask for another one (it runs at once: the batch is over).
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting &w : waiting)
        run(w);
}

void OutputsHub::run(const Waiting &w)
{
    switch (w.what) {
    case Rebuild::Output:
        // Only displays that have this output switched on are refreshed.
        for (RaceOutputs *out : m_outputs)
            if (out->isOn(w.output))
                out->refresh(w.output, w.raceRunning);
        break;
    case Rebuild::TrackPanel:
        for (RaceOutputs *out : m_outputs)
            out->refreshTrackPanel();
        break;
    case Rebuild::LapChart:
        for (RaceOutputs *out : m_outputs)
            out->rebuildLapChart();
        break;
    case Rebuild::PitPanel:
        for (RaceOutputs *out : m_outputs)
            out->rebuildPitPanel();
        break;
    }
}

bool OutputsHub::isOn(Output o) const
{
    // With no display joined, this is false.
    for (RaceOutputs *out : m_outputs)
        if (out->isOn(o))
            return true;
    return false;
}

void OutputsHub::refresh(Output o, bool raceRunning)
{
    if (!defer(Rebuild::Output, o, raceRunning))
        run({ Rebuild::Output, o, raceRunning });
}

void OutputsHub::clearPassLists()
{
    for (RaceOutputs *out : m_outputs)
        out->clearPassLists();
}

void OutputsHub::addPassRow(int kart, const QString &timeText, bool ignored, bool restored)
{
    for (RaceOutputs *out : m_outputs)
        out->addPassRow(kart, timeText, ignored, restored);
}

void OutputsHub::refreshTrackPanel()
{
    if (!defer(Rebuild::TrackPanel))
        run({ Rebuild::TrackPanel, Output::HtmlMonitor1, false });
}

void OutputsHub::closeSettingsWindow()
{
    for (RaceOutputs *out : m_outputs)
        out->closeSettingsWindow();
}

void OutputsHub::rebuildLapChart()
{
    if (!defer(Rebuild::LapChart))
        run({ Rebuild::LapChart, Output::HtmlMonitor1, false });
}

void OutputsHub::rebuildPitPanel()
{
    if (!defer(Rebuild::PitPanel))
        run({ Rebuild::PitPanel, Output::HtmlMonitor1, false });
}

void OutputsHub::signalRaceEndOnMonitor4()
{
    for (RaceOutputs *out : m_outputs)
        out->signalRaceEndOnMonitor4();
}
