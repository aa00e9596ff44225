#pragma once

#include "common/timevalue.h"
#include "store/storerecords.h"

#include <optional>

class RaceData;
class RunBackup;

// Recovery of a race interrupted by a crash, at program start.
namespace RaceRecovery {

// LastRun names the last started race; when its backup is still open and its planned end is
// after now, returns what the backup holds. Otherwise nothing is restored and the backup stays
// as it is.
std::optional<RestoredRace> findAndRestore(RunBackup &backup, const QString &lastRun, lapora::DateTimeMs now);

// LastRun names the last started race; when its backup is still open but its planned end is
// not after now (the program died in the race's last part or its cool-down, or was not running
// at its end), returns what the backup holds, for the race to be finished and stored.
std::optional<RestoredRace> findInterrupted(RunBackup &backup, const QString &lastRun, lapora::DateTimeMs now);

struct Rebuilt {
    int ignoredPassCount = 0;
    int autostartKart = 0;
    int countedPasses = 0;
};

// Rebuilds the per-kart tables from the restored passes as pass processing built them: with
// passes, the tables are cleared as at START and every counted pass adds to PassCount, sets
// its lap time, the last pass time (when not 0), the battery text and the autostart kart; an
// ignored pass counts as ignored and sets the last pass time. Rows with a kart or lap outside
// the race's limits are skipped. When the race was found, DriverName[1..99] is set from it.
// The race's manual changes are those of the restored race.
Rebuilt rebuildRaceTables(const RestoredRace &restored, RaceData &data);

} // namespace RaceRecovery
