#pragma once

#include "race/racedata.h"
#include "race/racedisplay.h"
#include "race/racejournal.h"
#include "race/raceoutputs.h"
#include "race/racestate.h"

#include <QObject>
#include <QTimer>

#include <optional>

struct ProgramSettings;
struct TrackSettings;
class Notices;
class RaceBackup;
class RaceServices;
class TrackSignals;

// The race lifecycle: START, the race clock, the planned-end alarm, STOP with the cool-down,
// the end processing, printing after the end and the protective pause before the next
// automatic start. Every timer handler is a public method; the QTimers only schedule them, so
// tests drive the whole lifecycle with a manual clock.
//
// The engine is the only writer of the race (RaceState) and its per-kart tables (RaceData).
// Everyone else reads them through the const accessors and changes the race by the named
// commands below; a command that records something of a race with its backup on writes the
// backup row too. While a finished race is being stored (phase Storing) no new race starts;
// passes held back for it wait in the pass processing until storingFinished(). What the engine
// has to tell the operator during a race (a race that could not be stored, a change of the
// system time, a backup that fails) goes to the notices: nothing here waits for an answer.
class RaceEngine : public QObject
{
    Q_OBJECT

public:
    RaceEngine(const ProgramSettings &settings, const TrackSettings &track, TrackSignals &signals,
        RaceServices &services, RaceBackup &backup, RaceOutputs &outputs, Notices &notices, QObject *parent = nullptr);

    // Where the commands and timer steps that change the race from outside an event are noted
    // (not owned; nullptr: nowhere).
    void setJournal(RaceJournal *journal) { m_journal = journal; }
    // Held while one event of the link is handled: what the engine does for it belongs to the
    // event and is not noted as a step of its own.
    class EventScope
    {
    public:
        explicit EventScope(RaceEngine &engine)
            : m_engine(engine)
        {
            ++m_engine.m_stepDepth;
        }
        ~EventScope() { --m_engine.m_stepDepth; }
        EventScope(const EventScope &) = delete;
        EventScope &operator=(const EventScope &) = delete;

    private:
        RaceEngine &m_engine;
    };

    const RaceState &state() const { return m_race; }
    const RaceData &data() const { return m_data; }
    const RaceDisplay &display() const { return m_display; }
    RacePhase phase() const;
    // The end processing runs: the finished race is being merged, stored and closed.
    bool storing() const { return m_storing; }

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

    // The race's tables as pass processing builds them from the ramps' passes. Each returns
    // false when the race's backup is on and its row could not be written (the pass counts).
    // The kart's first pass: its zero lap (0 for the pass that started the race).
    bool recordZeroPass(int kart, lapora::DateTimeMs time, lapora::Ms zeroLap, const QString &accu, bool startedRace);
    // A counted lap: the kart's next lap number gets lapTime.
    bool recordLap(int kart, lapora::DateTimeMs time, lapora::Ms lapTime, const QString &accu, int ramp = 0);
    // A pass under the minimum lap time: it moves the kart's last pass and counts as ignored.
    bool recordIgnoredPass(int kart, lapora::DateTimeMs time, lapora::Ms lapTime, const QString &accu);
    // A corrected lap time: the kart's last pass moves by the same difference. Kept in the
    // race's manual changes (RaceData::ManualChanges) and, with its backup on, written to the
    // backup with its audit entry, all or none.
    bool correctLap(int kart, int lap, lapora::Ms lapTime);
    // A lap added by hand: recorded as a counted lap, and kept as a manual change as above.
    bool insertLap(int kart, lapora::DateTimeMs time, lapora::Ms lapTime, const QString &accu);
    // The running race's driver names, kart 1 first (a missing entry empties the name).
    bool setDriverNames(const QStringList &names);
    // The track record may have been changed by hand: a running race takes it for its rest.
    void reloadTrackRecord();
    // The number the idle texts announce, before the first race of the run.
    void setNextRaceNumber(int number);
    // Finished races that could not be stored (kept in recovery files until then): while any
    // remains, the idle status line is red and says so.
    void setUnsavedRaces(const QStringList &raceNumbers);
    const QStringList &unsavedRaces() const { return m_unsavedRaces; }
    // Why the running-race backup fails ("Záloha závodu selhala: disk je plný"), empty while it
    // keeps up: shown red on the status line until the backup has caught up. The first failure
    // of an episode is also posted as a notice.
    void setBackupFailure(const QString &reason);
    // The tables a restart rebuilt from the backup of an interrupted race.
    void restoreTables(RaceData tables, int ignoredPassCount, int autostartKart);

    void startRace();
    // A race interrupted by a crash runs on: its key, number and times come from the backup,
    // its tables (already rebuilt from the backed-up passes) stay, everything else is taken
    // from the current settings as at START. The status line turns maroon.
    void restoreRunningRace(const RaceResume &resume);
    bool restoredRace() const { return m_restored; }
    // A race whose backup is still open although its planned end has passed (the program died in
    // its last part or its cool-down): restored as above, then given a short cool-down in which
    // the ramps hand over the passes they still hold (at least kFinishSeconds; back within its
    // cool-down, the rest of the cool-down). Passes stamped up to passCutoff (the end
    // of its cool-down) count for it; later ones wait until it is stored. Then it is stored and
    // the status line says so. Its number is its own: never given to another race.
    void finishInterruptedRace(const RaceResume &resume, lapora::DateTimeMs passCutoff);
    static constexpr int kFinishSeconds = 10;
    // A pass that must wait for the race being finished after a restart to be stored.
    bool holdsBack(lapora::DateTimeMs passTime) const;
    void stopRace(int coolDownSeconds);

    // The operator's commands (buttons, keys and relay inputs call these).
    void startButton();
    void stopButton();
    void stopWithoutPrint();

    void setAutostartDisplay(int state);

    // Timer handlers.
    void onRaceClockTick(); // Timer1, 450 ms
    void onAlarmCheck(); // the planned-end alarm, checked every 200 ms while armed
    void onCoolDownTick(); // TDojezd, 1 s
    void onAutostartTick(); // Tautostart, 1 s
    void onIdleTextTimer(); // TCistic, 5 s one shot
    void onPrintTimer(); // Timer_print, 1 s one shot
    void onPitProtectionTick(); // TimerPITProtection, 1 s
    void onSystemTimeCheck(); // compares the wall clock with the monotonic clock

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
    // START cleared the race's tables (the PIT log follows, before the panels are rebuilt).
    void raceCleared();
    void raceStarted();
    void raceEnded();
    // The end processing is over: what waited for it may go on.
    void storingFinished();

private:
    friend class StepNote;
    class StepNote;

    void setStatus(const QString &panel, const QString &statusBar, RaceDisplay::Color color);
    void setStatusText(const QString &panel, const QString &statusBar);
    void blankClocks();
    void lockForRace(bool locked);
    void takeDriverNames();
    void endProcessing();
    void finishRace();
    bool backupPass(bool ignored, lapora::DateTimeMs time, lapora::Ms lap, int kart, int ramp = 0);
    // Appends the audit entry of a lap changed by hand to the race's manual changes.
    AuditEntry manualLapChange(const QString &kind, int kart, int lap, lapora::Ms before, lapora::Ms after);
    void changed();

    const ProgramSettings &m_settings;
    const TrackSettings &m_track;
    TrackSignals &m_signals;
    RaceServices &m_services;
    RaceBackup &m_backup;
    RaceOutputs &m_outputs;
    Notices &m_notices;

    RaceState m_race;
    RaceData m_data;
    RaceDisplay m_display;

    RaceJournal *m_journal = nullptr;
    int m_stepDepth = 0; // steps and events being handled, innermost last

    bool m_alarmArmed = false;
    bool m_storing = false;
    QStringList m_unsavedRaces;
    QString m_backupFailure;
    QString m_printNote; // what the automatic print told, shown on the idle line until the next start
    QString m_finishedNote; // a race finished after a restart, told on the idle line until the next start
    lapora::DateTimeMs m_passCutoff = 0; // while finishing an interrupted race: its last pass time
    // While a lap added by hand is recorded: its audit entry, written with its backup row.
    std::optional<AuditEntry> m_manualPass;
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
};
