#pragma once

#include <QtGlobal>

#include <array>

// What the ramp link keeps between requests, and the relay-output requests other parts set.
// The race engine writes SemaforOn, MajakOn and rtsRequested; the polling cycle reads them.
struct LinkState {
    static constexpr int kRamps = 4;

    std::array<quint8, kRamps> ReplyCount{};      // valid function-4 replies per ramp, wrapping
    std::array<bool, kRamps> TimeSyncPending{};   // next slot of the ramp sets its clock

    bool SemaforOn = false;
    bool SemaforTest = false;
    bool MajakOn = false;
    bool MajakTest = false;
    bool Funkce3 = false;
    bool Funkce4 = false;

    // The adapter's RTS line as the race engine wants it (raised while a race runs when the
    // program setting RTSuse is on).
    bool rtsRequested = false;
    // Set by the race engine: a race is in progress.
    bool RaceRunning = false;
};
