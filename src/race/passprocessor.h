#pragma once

#include "common/timevalue.h"

#include "ramp/tprujezd.h"

#include <QList>
#include <QObject>

#include <functional>

class ErrorLog;
struct HardwareConfig;
struct ProgramSettings;
struct TrackSettings;
class PassSoundQueue;
class RaceEngine;
class RaceOutputs;

// Turns each event of the ramp link into race data: a relay command, the automatic start, a
// zero pass, a counted lap, a pass ignored as too short, or a PIT entry or exit. Called once
// per event, in the order the ramps report. Events are handled one at a time and in order;
// nothing on the way waits for the operator. Events behind a race that is finished after a
// restart wait in a queue until that race is stored.
class PassProcessor : public QObject
{
    Q_OBJECT

public:
    enum class PitRole { Entry, Exit };
    // Where the passes on PIT ramps go: the PIT tracking.
    class PitHandler
    {
    public:
        virtual ~PitHandler() = default;
        virtual void processPitPass(int ramp, int kart, lapora::DateTimeMs time, PitRole role) = 0;
    };

    PassProcessor(RaceEngine &engine, const HardwareConfig &hardware, const ProgramSettings &settings,
        const TrackSettings &track, RaceOutputs &outputs, PassSoundQueue &sounds, QObject *parent = nullptr);

    void processPass(const TPrujezd &event);
    // Handles the events that waited, in their order (the engine finished storing a race).
    void processQueued();
    int queuedCount() const { return int(m_queue.size()); }

    // PIT entries and exits go here; without a handler they are dropped.
    void setPitHandler(PitHandler *pits) { m_pits = pits; }
    // Rejected passes that point at a fault (kart numbers outside 1..99, a ramp clock behind
    // the race start) and backup rows that could not be written: the service panel's error log.
    void setErrorLog(ErrorLog *log) { m_errorLog = log; }
    // The number generator of the kart substitution (1..max); tests make it predictable.
    void setRandom(std::function<int(int max)> random) { m_random = std::move(random); }

private:
    void handle(const TPrujezd &event);
    bool handleRelay(const TPrujezd &event);
    void refreshAfterPass(bool zeroPass);
    void backupFailed(bool written, int kart);
    void logError(const QString &text);

    RaceEngine &m_engine;
    const HardwareConfig &m_hardware;
    const ProgramSettings &m_settings;
    const TrackSettings &m_track;
    RaceOutputs &m_outputs;
    PassSoundQueue &m_sounds;
    PitHandler *m_pits = nullptr;
    ErrorLog *m_errorLog = nullptr;
    std::function<int(int)> m_random;
    QList<TPrujezd> m_queue;
};
