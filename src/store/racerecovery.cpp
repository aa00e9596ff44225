/*
 * Restores an unclosed race from the run backup at start-up and turns its rows back into the
 * per-kart tables. Both finders check the backup index for the trimmed race id, then load the
 * race's open rows together with its audit trail. rebuildRaceTables then replays those rows onto a
 * RaceData in the order the backup returned them.
 */
#include "store/racerecovery.h"

#include "race/racedata.h"
#include "store/audittrail.h"
#include "store/runbackup.h"

namespace RaceRecovery {

namespace {

// The manual changes come from the audit trail kept in the same backup database, so a restored
// race carries both its passes and its corrections.
RestoredRace restore(RunBackup &backup, const QString &raceId)
{
    RestoredRace restored = backup.restoreRunningRace(raceId);
    restored.manualChanges = AuditTrail::forRace(backup.database().database(), raceId);
    return restored;
}

} // namespace

std::optional<RestoredRace> findAndRestore(RunBackup &backup, const QString &lastRun, lapora::DateTimeMs now)
{
    // The id is trimmed before every use, so " 12 " and "12" find the same backup; an empty or
    // blank id finds nothing.
    if (lastRun.trimmed().isEmpty() || !backup.findRunningRace(lastRun.trimmed(), now))
        return std::nullopt;
    return restore(backup, lastRun.trimmed());
}

std::optional<RestoredRace> findInterrupted(RunBackup &backup, const QString &lastRun, lapora::DateTimeMs now)
{
    if (lastRun.trimmed().isEmpty() || !backup.findInterruptedRace(lastRun.trimmed(), now))
        return std::nullopt;
    return restore(backup, lastRun.trimmed());
}

Rebuilt rebuildRaceTables(const RestoredRace &restored, RaceData &data)
{
    Rebuilt result;
    // Without passes the tables are left as they are, not cleared.
    if (!restored.passes.isEmpty()) {
        data.clearForStart();
        for (const PassBackupRow &pass : restored.passes) {
            if (!RaceData::validKart(pass.kart) || !RaceData::validLap(pass.lapIndex))
                continue;
            if (pass.ignored) {
                ++result.ignoredPassCount;
            } else {
                ++result.countedPasses;
                data.PassCount[pass.kart] += 1;
                data.setLap(pass.lapIndex, pass.kart, pass.lapTime);
                data.AccuText[pass.kart] = pass.accu;
                // The autostart kart ends up as that of the last counted pass in backup order.
                result.autostartKart = pass.autostartKart;
            }
            // This runs for ignored passes too, so an ignored pass still moves the kart's last
            // pass time.
            if (pass.passTime != 0)
                data.LastPassTime[pass.kart] = pass.passTime;
        }
    }
    data.ManualChanges = restored.manualChanges;
    // Index 0 of driverNames is an empty entry, so kart 3 takes driverNames[3]; a shorter list
    // leaves the remaining karts' names as they were.
    if (restored.raceFound)
        for (int kart = 1; kart <= RaceData::kMaxKart && kart < restored.driverNames.size(); ++kart)
            data.DriverName[kart] = restored.driverNames.at(kart);
    return result;
}

} // namespace RaceRecovery
