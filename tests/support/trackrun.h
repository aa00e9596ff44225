#pragma once

#include "common/timevalue.h"

class LaporaCore;
class ManualClock;

// Runs the whole core on a manual clock as its QTimers would: the clock moves in 10 ms steps,
// the link polls the track, the planned-end alarm is checked every 200 ms, and the cool-down
// and the pause before an automatic start tick every second. `elapsed` counts the time run so
// far (the ticks fall on its whole seconds).
struct TrackRun {
    void run(LaporaCore &core, ManualClock &clock, lapora::Ms ms);
    lapora::Ms elapsed = 0;
};
