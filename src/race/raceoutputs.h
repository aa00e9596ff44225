#pragma once

#include <QString>

// The displays and feeds the race engine refreshes, in the order each step gives. The windows
// implement it; tests record the order. The engine never touches a widget.
class RaceOutputs
{
public:
    enum class Output {
        HtmlMonitor1,
        WindowMonitor2,
        HtmlMonitor3,
        TcpServer1,
        TcpServer2,
        WindowMonitor4,
        WindowMonitor5,
        HtmlMonitor6,
        // The live results page for phones (the web server's feed).
        LiveWeb,
    };

    virtual ~RaceOutputs() = default;

    virtual bool isOn(Output) const { return false; }
    // Regenerates an output. raceRunning matters only to TCP server 1: the kind of record it
    // pushes to the sign (false at the race end and for the passes of the cool-down; true at the
    // start, for the passes before the cool-down and for manual lap corrections).
    virtual void refresh(Output, bool raceRunning) { (void)raceRunning; }

    virtual void clearPassLists() { }
    // One row of the received passes (or, ignored, of the ignored passes); restored rows come
    // from the running-race backup after a restart.
    virtual void addPassRow(int kart, const QString &timeText, bool ignored, bool restored)
    {
        (void)kart, (void)timeText, (void)ignored, (void)restored;
    }
    virtual void refreshTrackPanel() { }
    // A race is about to start by a pass or a remote command: the settings window must close.
    virtual void closeSettingsWindow() { }
    virtual void rebuildLapChart() { }
    virtual void rebuildPitPanel() { }
    virtual void signalRaceEndOnMonitor4() { }
};
