#pragma once

#include "race/racedata.h"
#include "race/racedisplay.h"
#include "race/raceoutputs.h"
#include "race/racestate.h"

#include <QObject>
#include <QTimer>

#include <functional>

struct ProgramSettings;
struct TrackSettings;
struct LinkState;
class RaceServices;

// The race lifecycle: START, the race clock, the planned-end alarm, STOP with the cool-down,
// the end processing, printing after the end and the protective pause before the next
// automatic start. Every timer handler is a public method; the QTimers only schedule them, so
// tests drive the whole lifecycle with a manual clock.
class RaceEngine : public QObject
{
    Q_OBJECT

public:
    RaceEngine(const ProgramSettings &settings, const TrackSettings &track, LinkState &link, RaceServices &services,
               RaceOutputs &outputs, QObject *parent = nullptr);

    const RaceState &state() const { return m_race; }
    RaceState &state() { return m_race; }
    const RaceData &data() const { return m_data; }
    RaceData &data() { return m_data; }
    const RaceDisplay &display() const { return m_display; }
    RacePhase phase() const;

    // The state at program start (no race, the idle texts for race number nextNumber).
    void initialise();
    void showIdle(int nextNumber);
    // The navy "no race" text with the next race number of today.
    void showNextRaceIdle();

    // What the running-race backup gives back of an interrupted race.
    struct RaceResume {
        QString raceId;
        int raceNumber = 0;
        lapora::DateTimeMs raceDate = 0;
        lapora::DateTimeMs startTime = 0;
        lapora::DateTimeMs plannedEnd = 0;
    };

    void StartRace();
    // A race interrupted by a crash runs on: its key, number and times come from the backup,
    // its tables (already rebuilt from the backed-up passes) stay, everything else is taken
    // from the current settings as at START. The status line turns maroon.
    void RestoreRunningRace(const RaceResume &resume);
    bool restoredRace() const { return m_restored; }
    void StopRace(int coolDownSeconds);

    // The operator's commands (buttons, keys and relay inputs call these).
    void startButton();
    void stopButton();
    void stopWithoutPrint();

    void SetAutostartDisplay(int state);

    // Timer handlers.
    void onRaceClockTick();     // Timer1, 450 ms
    void onAlarmCheck();        // the planned-end alarm, checked every 200 ms while armed
    void onCoolDownTick();      // TDojezd, 1 s
    void onAutostartTick();     // Tautostart, 1 s
    void onIdleTextTimer();     // TCistic, 5 s one shot
    void onPrintTimer();        // Timer_print, 1 s one shot
    void onPitProtectionTick(); // TimerPITProtection, 1 s
    void onSystemTimeCheck();   // compares the wall clock with the monotonic clock

    // Empties the PIT log at START, before the panels are rebuilt.
    void setPitLogClear(std::function<void()> clear) { m_clearPitLog = std::move(clear); }

    // A switch of the current track while no race runs: the finished race leaves the views.
    void resetForTrackSwitch();

    // After every counted lap: ends the race when every kart with a lap 1 has all its laps.
    void checkCompleteByLaps();

    bool alarmArmed() const { return m_alarmArmed; }
    bool coolDownRunning() const { return m_coolDownTimer.isActive(); }
    bool autostartTimerRunning() const { return m_autostartTimer.isActive(); }
    bool printTimerRunning() const { return m_printTimer.isActive(); }
    bool idleTextTimerRunning() const { return m_idleTextTimer.isActive(); }

Q_SIGNALS:
    void displayChanged();
    void raceStarted();
    void raceEnded();

private:
    void setStatus(const QString &panel, const QString &statusBar, RaceDisplay::Color color);
    void setStatusText(const QString &panel, const QString &statusBar);
    void blankClocks();
    void lockForRace(bool locked);
    void takeDriverNames();
    void endProcessing();
    void refreshIfOn(RaceOutputs::Output output, bool raceRunning);
    void changed();

    const ProgramSettings &m_settings;
    const TrackSettings &m_track;
    LinkState &m_link;
    RaceServices &m_services;
    RaceOutputs &m_outputs;

    RaceState m_race;
    RaceData m_data;
    RaceDisplay m_display;

    std::function<void()> m_clearPitLog;
    bool m_alarmArmed = false;
    bool m_restored = false;
    qint64 m_lastWallCheck = 0;
    qint64 m_lastMonotonicCheck = 0;

    QTimer m_raceClockTimer;
    QTimer m_alarmTimer;
    QTimer m_coolDownTimer;
    QTimer m_autostartTimer;
    QTimer m_idleTextTimer;
    QTimer m_printTimer;
    QTimer m_pitProtectionTimer;
    QTimer m_systemTimeTimer;
};
