#pragma once

#include "common/timevalue.h"

#include <QList>

// One counted pass as the passings stream gives it to outside consumers: its sequence number
// rises by one per counted pass, across races and restarts of the program.
struct PassingRecord {
    qint64 seq = 0;
    int raceNumber = 0;
    int kart = 0;
    int lap = 0;
    lapora::Ms lapTime = 0;
    lapora::Ms totalTime = 0; // from the race start to this pass
    int ramp = 0; // 0: a lap entered by hand
    lapora::DateTimeMs time = 0;
};

// Where the counted passes are kept with their sequence numbers (the running-race backup).
class PassingsSource
{
public:
    virtual ~PassingsSource() = default;
    // The passes after seq, oldest first, at most limit of them.
    virtual QList<PassingRecord> passingsAfter(qint64 seq, int limit) = 0;
    // The highest sequence number given so far (0: none).
    virtual qint64 lastPassingSeq() = 0;
};
