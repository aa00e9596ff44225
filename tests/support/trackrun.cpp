/*
 * Moves the core's time by hand in 10 ms slices, firing the link's due timers on each slice and
 * calling the engine's alarm and once-a-second handlers on multiples of the running elapsed total.
 * Because elapsed persists across calls, a 150 ms run followed by a 50 ms run still reaches the
 * 200 ms alarm.
 */
#include "support/trackrun.h"

#include "app/core/laporacore.h"
#include "common/clock.h"
#include "race/raceengine.h"
#include "ramp/ramplink.h"

void TrackRun::run(LaporaCore &core, ManualClock &clock, lapora::Ms ms)
{
    RaceEngine &engine = core.engine();
    for (lapora::Ms t = 0; t < ms; t += 10) {
        clock.advance(10);
        elapsed += 10;
        core.rampLink().runDueTimers();
        if (elapsed % 200 == 0)
            engine.onAlarmCheck();
        if (elapsed % 1000 == 0) {
            if (engine.coolDownRunning())
                engine.onCoolDownTick();
            if (engine.autostartTimerRunning())
                engine.onAutostartTick();
        }
    }
}
