#pragma once

#include "common/timevalue.h"
#include "race/pitlog.h"
#include "race/raceengine.h"
#include "ramp/hardwareconfig.h"
#include "support/nullrace.h"

#include <vector>

// The race of the race benchmarks: NullSignals and NullBackup (support/nullrace.h) stand in for
// the ramp link and the running-race backup; they measure the race path and its outputs, not the
// line or the disk.

// Ramp 1 counts laps; with the PIT lane, ramps 2 and 3 are its entry and exit.
inline HardwareConfig benchHardware(bool pitLane)
{
    HardwareConfig hardware;
    hardware.Rampa[0].Aktivni = true;
    hardware.Rampa[0].ProData = true;
    if (pitLane) {
        hardware.Rampa[1].Aktivni = true;
        hardware.Rampa[1].ProPITin = true;
        hardware.Rampa[2].Aktivni = true;
        hardware.Rampa[2].ProPITout = true;
    }
    return hardware;
}

// Fills the running race through the engine's commands (without the refreshes): every kart's
// zero pass and `laps` laps of 40 to 43 s. With a PIT log, every kart has one visit, the
// last twenty karts still in the lane. Returns each kart's last pass time (index = kart).
inline std::vector<lapora::DateTimeMs> fillRace(RaceEngine &engine, int karts, int laps, PitLog *pits = nullptr)
{
    using namespace lapora;
    const DateTimeMs start = engine.state().StartTime;
    std::vector<DateTimeMs> last(size_t(karts) + 1);
    for (int k = 1; k <= karts; ++k) {
        const Ms zero = 1000 + k * 37;
        DateTimeMs t = start + zero;
        engine.recordZeroPass(k, t, zero, QStringLiteral("80"), false);
        for (int lap = 1; lap <= laps; ++lap) {
            const Ms v = 40000 + (k * 131 + lap * 17) % 3000;
            t += v;
            engine.recordLap(k, t, v, QStringLiteral("80"));
        }
        last[size_t(k)] = t;
        if (pits) {
            pits->append({ k, QStringLiteral("in"), t - 60000, 0, 1, QStringLiteral("ok"), laps, 2 });
            if (k < karts - 19)
                pits->append({ k, QStringLiteral("out"), 0, t - 50000, 1, QStringLiteral("ok"), laps, 3 });
        }
    }
    return last;
}
