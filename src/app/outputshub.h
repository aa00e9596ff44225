#pragma once

#include "race/raceoutputs.h"

#include <QList>

// Hands the race engine's refreshes to every display that has joined: the main window now,
// the monitors and TCP servers as they come.
class OutputsHub : public RaceOutputs
{
public:
    void add(RaceOutputs *outputs) { m_outputs.append(outputs); }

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
    QList<RaceOutputs *> m_outputs;
};
