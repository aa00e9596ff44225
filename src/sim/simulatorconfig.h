#pragma once

#include <QtGlobal>

#include <array>

// What the simulated track looks like: which devices answer, how the karts drive.
struct SimulatorConfig {
    std::array<bool, 4> rampPresent { true, true, true, false }; // ramps at addresses 1..4
    bool relayPresent = true; // relay board at address 5
    // The ramps' clocks run on the PC's time from the start, as set by an earlier run of the
    // program; otherwise they count from 1.1.2000 until the program sets them.
    bool clocksSet = false;

    int lapRamp = 1; // the ramp every lap passes (1..4)
    bool pitLane = false;
    int pitInRamp = 2; // passed on the way into the PIT lane
    int pitOutRamp = 3; // passed on the way out
    int pitEveryLaps = 12; // a kart goes to the PIT about this often (± a third)
    int pitStopMs = 25000; // what a PIT visit adds to the lap
    int pitInOffsetMs = 8000; // from the lap ramp to the PIT entry

    int karts = 8; // karts on the track, numbered from firstKart
    int firstKart = 1;
    int lapTimeMs = 42000; // typical lap time
    int spreadMs = 1500; // how much karts and laps differ
    int slowLapPercent = 4; // spins and traffic: a lap several seconds slower
    int startGapMs = 1500; // karts cross the lap ramp first this far apart
    quint32 seed = 1;

    quint16 voltageTenths = 126;
    int bufferCapacity = 2000; // passes a ramp keeps; above that the oldest are lost ("buffer full")
    int replyDelayMs = 4; // from the end of a request to the first reply byte
};
