#pragma once

#include "common/timevalue.h"

#include <QString>

struct ProgramSettings;
struct TrackSettings;
class PassSoundQueue;
class RaceEngine;
class RaceOutputs;

// Manual lap corrections of the running race: the operator changes a lap time that a ramp
// measured wrongly, or adds a lap that a ramp missed. A correction changes the race data as a
// pass would (lap table, the kart's last pass, the backup, the displays) and is refused when it
// would put a pass into the future, break the minimum lap time or come too close to the
// planned end. Every refusal and failure is shown through the prompt interface.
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
        PassSoundQueue &sounds);

    // "Editovat čas" / "Přidat kolo" of the lap chart's pop-up: true when the dialog may open;
    // otherwise the refusal has been shown.
    bool checkEdit(int kart, int lap) const;
    bool checkAdd(int kart) const;

    // The dialog's confirmed entry ("mm:ss.zzz").
    Result EditLap(int kart, int lap, const QString &text);
    Result AddLap(int kart, const QString &text);

private:
    bool refuseFuture(lapora::DateTimeMs passAt, bool add) const;
    bool refuseBelowMinimum(lapora::Ms lapTime) const;
    void refreshDisplays();

    RaceEngine &m_engine;
    const ProgramSettings &m_settings;
    const TrackSettings &m_track;
    RaceOutputs &m_outputs;
    PassSoundQueue &m_sounds;
};
