#pragma once

#include "common/timevalue.h"

#include <QString>

// One pass as the running-race backup keeps it: enough to rebuild the race after a crash.
struct PassBackupRow {
    QString raceId;
    bool ignored = false;
    lapora::DateTimeMs passTime = 0;
    lapora::Ms lapTime = 0; // the zero lap for a zero pass, the rejected lap for an ignored pass
    int autostartKart = 0;
    int lapIndex = 0; // the kart's valid laps after the pass; 0 for a zero pass
    int kart = 0;
    QString accu;
    // For the passings stream of a counted lap: the race's number, the time from the race start to
    // the pass, the ramp that saw it (0: entered by hand).
    int raceNumber = 0;
    lapora::Ms totalTime = 0;
    int ramp = 0;
};
