#pragma once

#include "common/timevalue.h"

#include <QObject>

#include <functional>

struct HardwareConfig;
struct ProgramSettings;
struct TrackSettings;
struct TPrujezd;
class PassSoundQueue;
class RaceEngine;
class RaceOutputs;
class RaceServices;

// Turns each event of the ramp link into race data: a relay command, the automatic start, a
// zero pass, a counted lap, a pass ignored as too short, or a PIT entry or exit. Called once
// per event, in the order the ramps report.
class PassProcessor : public QObject
{
    Q_OBJECT

public:
    enum class PitRole { Entry, Exit };
    using PitHandler = std::function<void(int ramp, int kart, lapora::DateTimeMs time, PitRole role)>;

    PassProcessor(RaceEngine &engine, const HardwareConfig &hardware, const ProgramSettings &settings,
                  const TrackSettings &track, RaceServices &services, RaceOutputs &outputs, PassSoundQueue &sounds,
                  QObject *parent = nullptr);

    void ProcessPass(const TPrujezd &event);

    // PIT entries and exits go here; without a handler they are dropped.
    void setPitHandler(PitHandler handler) { m_pitHandler = std::move(handler); }
    // Rejected passes that point at a fault (kart numbers outside 1..99, a ramp clock behind
    // the race start) are written here: the service panel's error log.
    void setErrorLog(std::function<void(const QString &)> log) { m_errorLog = std::move(log); }
    // The number generator of the kart substitution (1..max); tests make it predictable.
    void setRandom(std::function<int(int max)> random) { m_random = std::move(random); }

private:
    bool handleRelay(const TPrujezd &event);
    void refreshAfterPass(bool zeroPass);
    void backup(bool ignored, lapora::DateTimeMs time, lapora::Ms lap, int lapIndex, int kart);
    void logError(const QString &text);

    RaceEngine &m_engine;
    const HardwareConfig &m_hardware;
    const ProgramSettings &m_settings;
    const TrackSettings &m_track;
    RaceServices &m_services;
    RaceOutputs &m_outputs;
    PassSoundQueue &m_sounds;
    PitHandler m_pitHandler;
    std::function<void(const QString &)> m_errorLog;
    std::function<int(int)> m_random;
};
