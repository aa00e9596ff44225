#pragma once

#include "common/timevalue.h"
#include "common/usermessage.h"

#include <QString>

class Notices;
struct ProgramSettings;
struct TrackSettings;
class PassSoundQueue;
class RaceEngine;
class RaceOutputs;

// Manual lap corrections of the running race: the operator changes a lap time that a ramp
// measured wrongly, or adds a lap that a ramp missed. A correction changes the race data as a
// pass would (lap table, the kart's last pass, the backup, the displays) and is refused when it
// would put a pass into the future, break the minimum lap time or come too close to the
// planned end. A refusal or a failed entry is returned as a UserMessage that the window shows
// after the call; a correction that is applied but could not be backed up is a notice, as the
// race path's other reports are. Nothing here waits for the operator.
class LapEditor
{
public:
    enum class Result {
        Applied,
        Refused, // a check said no; the data are unchanged
        Failed, // the entry could not be applied; the data are unchanged
        Ignored, // no race runs (or the kart has all its laps): nothing happens
    };

    // The closest to the planned end that a lap may still be edited, or added.
    static constexpr lapora::Ms kEditMargin = 20 * lapora::kMsPerSecond;
    static constexpr lapora::Ms kAddMargin = 10 * lapora::kMsPerSecond;

    // The corrections change the race through the engine's commands, which also write the
    // race's backup.
    LapEditor(RaceEngine &engine, const ProgramSettings &settings, const TrackSettings &track, RaceOutputs &outputs,
        PassSoundQueue &sounds, Notices &notices);

    // "Editovat čas" / "Přidat kolo" of the lap chart's pop-up: true when the dialog may open;
    // otherwise *refusal says why.
    bool checkEdit(int kart, int lap, UserMessage *refusal = nullptr) const;
    bool checkAdd(int kart, UserMessage *refusal = nullptr) const;

    // The dialog's confirmed entry ("mm:ss.zzz"). Refused or Failed: *message says why.
    Result editLap(int kart, int lap, const QString &text, UserMessage *message = nullptr);
    Result addLap(int kart, const QString &text, UserMessage *message = nullptr);

private:
    bool refuseFuture(lapora::DateTimeMs passAt, bool add, UserMessage *message) const;
    bool refuseBelowMinimum(lapora::Ms lapTime, UserMessage *message) const;
    void refreshDisplays();

    RaceEngine &m_engine;
    const ProgramSettings &m_settings;
    const TrackSettings &m_track;
    RaceOutputs &m_outputs;
    PassSoundQueue &m_sounds;
    Notices &m_notices;
};
