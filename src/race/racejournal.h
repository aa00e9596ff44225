#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct RaceState;

// What the race engine tells the passing journal besides the link's events: every command and
// timer step that changes the race from outside the handling of an event (a button, a relay
// input handled as an event is not one of them), and each race's start. Replaying the events
// and these steps in their order through the same engine, at the same clock, makes the same
// races. The engine calls it only for the outermost step: what a step does inside is its own.
class RaceJournal
{
public:
    enum class Step : quint8 {
        StartButton = 1,
        StopButton = 2,
        StopWithoutPrint = 3,
        StartRace = 4,
        StopRace = 5, // values: cool-down seconds
        CoolDownTick = 6,
        AutostartTick = 7,
        PitProtectionTick = 8,
        AlarmCheck = 9, // only the check that ends the race
        CorrectLap = 10, // values: kart, lap, lap time, the lap's time before
        RecordLap = 11, // values: kart, pass time, lap time, ramp
        CheckCompleteByLaps = 12,
        SetAutostartDisplay = 13, // values: state
        SetDriverNames = 14, // texts: the names, kart 1 first
        RestoreRunningRace = 15, // values: number, date, start, planned end; texts: race id
        FinishInterruptedRace = 16, // as RestoreRunningRace, and the pass cut-off
        ResetForTrackSwitch = 17,
        InsertLap = 18, // a lap added by hand; values: kart, pass time, lap time
    };

    struct StepRecord {
        Step step = Step::StartButton;
        QList<qint64> values;
        QStringList texts;
    };

    virtual ~RaceJournal() = default;
    // START takes the settings in effect now: the journal notes them before the race does.
    virtual void raceStarting() = 0;
    // The race got its key and number.
    virtual void raceStarted(const RaceState &race) = 0;
    virtual void engineStep(const StepRecord &step) = 0;
    // The events of one reply come between these; endReply() comes before the reply's backup
    // commit and returns whether its records are on disk.
    virtual void beginReply() { }
    virtual bool endReply() { return true; }
};
