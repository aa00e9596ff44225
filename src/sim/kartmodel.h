#pragma once

#include "common/timevalue.h"
#include "sim/simulatorconfig.h"

#include <QList>
#include <QRandomGenerator>

// Karts driving laps on the simulated track: produces, in time order, which kart crosses which
// ramp when. Each kart has its own pace; each lap varies around it, now and then a lap is much
// slower, and with a PIT lane a kart calls at the PIT every so many laps.
class KartModel
{
public:
    struct Crossing {
        lapora::DateTimeMs at;
        int ramp; // 1..4
        int kart;
        int charge; // tens of percent, 1..10
    };

    KartModel(const SimulatorConfig &config, lapora::DateTimeMs start);

    // Every crossing up to time now, in time order; each is returned once.
    QList<Crossing> advanceTo(lapora::DateTimeMs now);

private:
    struct Kart {
        int number = 0;
        lapora::Ms pace = 0;
        int lapsToPit = 0;
        int charge = 10;
        int laps = 0;
        QList<Crossing> planned; // the kart's next crossings, in time order
    };

    void planNextLap(Kart &kart);
    lapora::Ms lapTime(const Kart &kart);
    int bounded(int low, int high);

    SimulatorConfig m_config;
    QRandomGenerator m_random;
    QList<Kart> m_karts;
};
