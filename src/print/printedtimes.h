#pragma once

#include "store/racearchive.h"

// The race's end and duration as every print shows them. A stored race ends (`Konec`) when its
// cool-down has run out; the race itself ended the cool-down (`Prodleva`) earlier. The duration is
// the virtual one when the race keeps it, else from the start to that end, both cut to whole
// seconds: a 3-minute race with a 20 s cool-down lasted 0:03:00, not 0:03:20.
namespace PrintedTimes {

lapora::DateTimeMs end(const RaceArchive::StoredRace &race);
lapora::Ms duration(const RaceArchive::StoredRace &race);

} // namespace PrintedTimes
