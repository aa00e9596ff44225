#pragma once

#include "common/timevalue.h"
#include "race/passprocessor.h"
#include "race/pitlog.h"

#include <functional>

struct HardwareConfig;
struct ProgramSettings;
class PassSoundQueue;
class RaceEngine;
class RaceOutputs;

// Turns passes on the PIT entry and exit ramps into the race's PIT log: numbered visits, visits
// repaired when their entry or exit pass was missed, the backup row of every record, the pass
// sound and the refresh of the PIT panel and the PIT displays.
//
// Duplex layout (some ramp times the exit): an entry opens a visit, an exit closes it. Simplex
// layout (entry ramps only): every entry is a visit of its own.
class PitTracker
{
public:
    using PitRole = PassProcessor::PitRole;
    // Writes one record to the running-race backup; false when the row could not be written.
    using BackupWriter = std::function<bool(const QString &raceId, const PitEvent &event, int autostartKart)>;

    PitTracker(RaceEngine &engine, const HardwareConfig &hardware, const ProgramSettings &settings,
        RaceOutputs &outputs, PassSoundQueue &sounds);

    // One pass on a PIT ramp of the running race. Dropped while the protection after the start
    // runs, for an exit without any entry ramp, and while no race runs.
    void ProcessPitPass(int ramp, int kart, lapora::DateTimeMs time, PitRole role);

    // START: the log of the previous race goes.
    void clearForStart();
    // A restored race: the log becomes the backed-up records, in their order. Returns how many
    // were taken (an empty list leaves the log as it is).
    int restore(const QList<PitEvent> &events);

    const PitLog &log() const { return m_log; }
    // Records refused in this race because the log was full.
    int refusedEvents() const { return m_refused; }

    void setBackupWriter(BackupWriter writer) { m_backup = std::move(writer); }
    // Faults worth the operator's attention (a full log, a failed backup row).
    void setErrorLog(std::function<void(const QString &)> log) { m_errorLog = std::move(log); }

    // Layout tests: some ramp 1..4 has the exit role / the entry role.
    static bool HasPitExit(const HardwareConfig &hardware);
    static bool HasPitEntry(const HardwareConfig &hardware);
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
    RaceOutputs &m_outputs;
    PassSoundQueue &m_sounds;
    PitLog m_log;
    int m_refused = 0;
    BackupWriter m_backup;
    std::function<void(const QString &)> m_errorLog;
};
