#pragma once

#include "common/timevalue.h"
#include "race/passprocessor.h"
#include "race/pitlog.h"

#include <QObject>

class ErrorLog;
struct HardwareConfig;
struct ProgramSettings;
class PassSoundQueue;
class RaceBackup;
class RaceEngine;
class RaceOutputs;

// Turns passes on the PIT entry and exit ramps into the race's PIT log: numbered visits, visits
// repaired when their entry or exit pass was missed, the backup row of every record, the pass
// sound and the refresh of the PIT panel and the PIT displays.
//
// Duplex layout (some ramp times the exit): an entry opens a visit, an exit closes it. Simplex
// layout (entry ramps only): every entry is a visit of its own.
//
// The log starts empty with every race: START of the race engine clears it.
class PitTracker : public QObject, public PassProcessor::PitHandler
{
    Q_OBJECT

public:
    using PitRole = PassProcessor::PitRole;

    PitTracker(RaceEngine &engine, const HardwareConfig &hardware, const ProgramSettings &settings, RaceBackup &backup,
        RaceOutputs &outputs, PassSoundQueue &sounds, QObject *parent = nullptr);

    // One pass on a PIT ramp of the running race. Dropped while the protection after the start
    // runs, for an exit without any entry ramp, and while no race runs.
    void processPitPass(int ramp, int kart, lapora::DateTimeMs time, PitRole role) override;

    // START: the log of the previous race goes.
    void clearForStart();
    // A restored race: the log becomes the backed-up records, in their order. Returns how many
    // were taken (an empty list leaves the log as it is).
    int restore(const QList<PitEvent> &events);

    const PitLog &log() const { return m_log; }
    // Records refused in this race because the log was full.
    int refusedEvents() const { return m_refused; }

    // Faults worth the operator's attention (a full log, a failed backup row).
    void setErrorLog(ErrorLog *log) { m_errorLog = log; }

    // Layout tests: some ramp 1..4 has the exit role / the entry role.
    static bool hasPitExit(const HardwareConfig &hardware);
    static bool hasPitEntry(const HardwareConfig &hardware);
    // Adresa of the last ramp (in ramp order 1..4) with the exit / entry role; 0 when none.
    static int lastExitRampAddress(const HardwareConfig &hardware);
    static int lastEntryRampAddress(const HardwareConfig &hardware);

private:
    bool record(const QList<PitEvent> &events);
    PitEvent entry(int kart, lapora::DateTimeMs time, int visit, const QString &status, int laps, int ramp) const;
    PitEvent exit(int kart, lapora::DateTimeMs time, int visit, const QString &status, int laps, int ramp) const;
    void afterRecord();
    void logError(const QString &text);

    RaceEngine &m_engine;
    const HardwareConfig &m_hardware;
    const ProgramSettings &m_settings;
    RaceBackup &m_backup;
    RaceOutputs &m_outputs;
    PassSoundQueue &m_sounds;
    PitLog m_log;
    int m_refused = 0;
    ErrorLog *m_errorLog = nullptr;
};
