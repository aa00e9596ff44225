#include "race/pittracker.h"

#include "common/errorlog.h"
#include "race/passsoundqueue.h"
#include "race/racebackup.h"
#include "race/raceengine.h"
#include "race/raceoutputs.h"
#include "race/refreshtables.h"
#include "ramp/hardwareconfig.h"
#include "settings/programsettings.h"

using namespace lapora;
using Output = RaceOutputs::Output;

namespace {
const QString kIn = QStringLiteral("in");
const QString kOut = QStringLiteral("out");
const QString kOk = QStringLiteral("ok");
const QString kAdded = QStringLiteral("add");
const QString kEntryOnly = QStringLiteral("ionly");
} // namespace

PitTracker::PitTracker(RaceEngine &engine, const HardwareConfig &hardware, const ProgramSettings &settings,
    RaceBackup &backup, RaceOutputs &outputs, PassSoundQueue &sounds, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_hardware(hardware)
    , m_settings(settings)
    , m_backup(backup)
    , m_outputs(outputs)
    , m_sounds(sounds)
{
    connect(&m_engine, &RaceEngine::raceCleared, this, &PitTracker::clearForStart);
}

bool PitTracker::hasPitExit(const HardwareConfig &hardware)
{
    for (const TRampaHW &r : hardware.Rampa)
        if (r.ProPITout)
            return true;
    return false;
}

bool PitTracker::hasPitEntry(const HardwareConfig &hardware)
{
    for (const TRampaHW &r : hardware.Rampa)
        if (r.ProPITin)
            return true;
    return false;
}

int PitTracker::lastExitRampAddress(const HardwareConfig &hardware)
{
    int address = 0;
    for (const TRampaHW &r : hardware.Rampa)
        if (r.ProPITout)
            address = r.Adresa;
    return address;
}

int PitTracker::lastEntryRampAddress(const HardwareConfig &hardware)
{
    int address = 0;
    for (const TRampaHW &r : hardware.Rampa)
        if (r.ProPITin)
            address = r.Adresa;
    return address;
}

void PitTracker::clearForStart()
{
    m_log.clear();
    m_refused = 0;
}

int PitTracker::restore(const QList<PitEvent> &events)
{
    if (events.isEmpty())
        return 0;
    m_log = PitLog(events);
    m_refused = 0;
    if (events.size() > PitLog::kCapacity)
        logError(QStringLiteral("Obnova PIT: záloha obsahuje %1 záznamů, obnoveno prvních %2")
                     .arg(events.size())
                     .arg(PitLog::kCapacity));
    return m_log.count();
}

PitEvent PitTracker::entry(int kart, DateTimeMs time, int visit, const QString &status, int laps, int ramp) const
{
    PitEvent e;
    e.kart = kart;
    e.direction = kIn;
    e.entryTime = time;
    e.visitNumber = visit;
    e.status = status;
    e.lapsSoFar = laps;
    e.ramp = ramp;
    return e;
}

PitEvent PitTracker::exit(int kart, DateTimeMs time, int visit, const QString &status, int laps, int ramp) const
{
    PitEvent e;
    e.kart = kart;
    e.direction = kOut;
    e.exitTime = time;
    e.visitNumber = visit;
    e.status = status;
    e.lapsSoFar = laps;
    e.ramp = ramp;
    return e;
}

void PitTracker::processPitPass(int ramp, int kart, DateTimeMs time, PitRole role)
{
    const RaceState &r = m_engine.state();
    if (!r.RaceRunning || r.PitProtection)
        return;
    // The kart indexes the lap table; a number outside 1..99 (possible with the kart number
    // substitution of demonstrations) has no place in the race.
    if (!RaceData::validKart(kart))
        return;
    // A ramp hands a batch out again when not all of it was kept; its PIT passes that were
    // handled already are not later than the kart's last PIT record, as the lap line's
    // duplicates are not later than the kart's last pass.
    if (const int visit = m_log.lastPitNumber(kart);
        visit > 0 && time <= qMax(m_log.pitEntryTime(kart, visit), m_log.pitExitTime(kart, visit)))
        return;
    const int laps = m_engine.data().validLapCount(kart);

    QList<PitEvent> events;
    if (role == PitRole::Entry) {
        const int entries = m_log.lastEntryNumber(kart);
        if (!hasPitExit(m_hardware)) {
            events.append(entry(kart, time, entries + 1, kEntryOnly, laps, ramp));
        } else {
            if (entries != m_log.lastExitNumber(kart)) {
                // The exit of the open visit was missed: the visit closes at its own entry time.
                events.append(exit(kart, m_log.lastPitEntryTime(kart), entries, kAdded, m_log.lastPitLaps(kart),
                    lastExitRampAddress(m_hardware)));
            }
            events.append(entry(kart, time, entries + 1, kOk, laps, ramp));
        }
    } else {
        if (!hasPitEntry(m_hardware))
            return;
        const int exits = m_log.lastExitNumber(kart);
        if (exits < m_log.lastEntryNumber(kart)) {
            events.append(exit(kart, time, exits + 1, kOk, laps, ramp));
        } else {
            // The entry was missed: a visit of zero duration at the exit time.
            events.append(entry(kart, time, exits + 1, kAdded, laps, lastEntryRampAddress(m_hardware)));
            events.append(exit(kart, time, exits + 1, kOk, laps, ramp));
        }
    }
    if (record(events))
        afterRecord();
}

bool PitTracker::record(const QList<PitEvent> &events)
{
    // A pass is recorded whole or not at all: a repaired visit must never lose its other half.
    if (m_log.room() < events.size()) {
        if (m_refused == 0)
            logError(QStringLiteral("Záznam PIT je plný (%1 událostí), další průjezdy PIT se nezaznamenávají")
                         .arg(PitLog::kCapacity));
        m_refused += int(events.size());
        return false;
    }
    const RaceState &r = m_engine.state();
    for (const PitEvent &e : events) {
        m_log.append(e);
        if (r.BackupActive && !m_backup.backupPitEvent(r.RaceId, e, r.AutostartKart))
            logError(QStringLiteral("Záloha PIT záznamu káry %1 se nezdařila").arg(e.kart));
    }
    return true;
}

void PitTracker::afterRecord()
{
    if (m_settings.cb_sound_file1)
        m_sounds.queue(m_settings.spin_sound_delay);
    m_outputs.rebuildPitPanel();
    refreshOutputs(m_outputs, RefreshTables::kAfterPitEvent, true);
}

void PitTracker::logError(const QString &text)
{
    if (m_errorLog)
        m_errorLog->logError(text);
}
