#pragma once

#include "common/timevalue.h"

#include <QString>

// One entry or exit of a kart's PIT visit, as the PIT log holds it. The store keeps the same
// record in its PIT tables, so the running-race backup, its restore and the stored race carry it
// unchanged.
struct PitEvent {
    int kart = 0; // Kara
    QString direction; // Smer: "in" or "out"
    lapora::DateTimeMs entryTime = 0; // Vjezd (0 on an "out" event); only the time of day is stored
    lapora::DateTimeMs exitTime = 0; // Vyjezd (0 on an "in" event); only the time of day is stored
    int visitNumber = 0; // CisloPIT
    QString status; // "ok", "add" or "ionly"
    int lapsSoFar = 0; // DosudKol
    int ramp = 0; // Rampa

    bool operator==(const PitEvent &) const = default;
};
