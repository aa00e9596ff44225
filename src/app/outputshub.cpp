/*
 * Fans each call of the race output interface out to every joined display, in the order they were
 * added. isOn answers true as soon as one display has the output on, refresh reaches only the
 * displays that have it on, and every other call goes to all of them. With no display joined, isOn
 * is false and the other calls do nothing.
 */
#include "app/outputshub.h"

bool OutputsHub::isOn(Output o) const
{
    for (RaceOutputs *out : m_outputs)
        if (out->isOn(o))
            return true;
    return false;
}

void OutputsHub::refresh(Output o, bool raceRunning)
{
    for (RaceOutputs *out : m_outputs)
        if (out->isOn(o))
            out->refresh(o, raceRunning);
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
    for (RaceOutputs *out : m_outputs)
        out->refreshTrackPanel();
}

void OutputsHub::closeSettingsWindow()
{
    for (RaceOutputs *out : m_outputs)
        out->closeSettingsWindow();
}

void OutputsHub::rebuildLapChart()
{
    for (RaceOutputs *out : m_outputs)
        out->rebuildLapChart();
}

void OutputsHub::rebuildPitPanel()
{
    for (RaceOutputs *out : m_outputs)
        out->rebuildPitPanel();
}

void OutputsHub::signalRaceEndOnMonitor4()
{
    for (RaceOutputs *out : m_outputs)
        out->signalRaceEndOnMonitor4();
}
