#pragma once

#include <QtGlobal>

#include <array>

// What the ramp link keeps between requests and what it drives on the relay board. Only the link
// writes it (the race engine asks through the link's track signals); the service panel's test
// switches set SemaforTest and MajakTest.
struct LinkState {
    static constexpr int kRamps = 4;

    std::array<quint8, kRamps> ReplyCount {}; // valid function-4 replies per ramp, wrapping
    std::array<bool, kRamps> TimeSyncPending {}; // next slot of the ramp sets its clock

    bool SemaforOn = false;
    bool SemaforTest = false;
    bool MajakOn = false;
    bool MajakTest = false;
    bool Funkce3 = false;
    bool Funkce4 = false;

    // The adapter's RTS line as the race engine wants it (raised while a race runs when the
    // program setting RTSuse is on).
    bool rtsRequested = false;
    // The race bit of the relay board's write: the ramps are told that a race is in progress.
    bool RaceFlag = false;
};
