/*
 * Derives a stored race's printed end and duration.
 */
#include "print/printedtimes.h"

#include <algorithm>

namespace PrintedTimes {

lapora::DateTimeMs end(const RaceArchive::StoredRace &race)
{
    return race.coolDown != 0 ? race.end - race.coolDown : race.end;
}

lapora::Ms duration(const RaceArchive::StoredRace &race)
{
    if (race.virtualDuration != 0)
        return race.virtualDuration;
    // Each time is cut to whole seconds before subtracting: a start of 10 500 ms and an end of 190
    // 400 ms give 190 − 10 = 180 s.
    const lapora::DateTimeMs seconds = end(race) / lapora::kMsPerSecond - race.start / lapora::kMsPerSecond;
    return std::max<lapora::Ms>(0, seconds * lapora::kMsPerSecond);
}

} // namespace PrintedTimes
