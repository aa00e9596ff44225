#pragma once

// What the race tells the track through the ramp link: the semaphore, the race bit of the relay
// board's write, the adapter's RTS line, the beacon after a race, the ramp clocks after a race,
// and the time a finished race is being stored (the program does nothing else meanwhile, so the
// link must not take the silence of its devices for a lost line).
class TrackSignals
{
public:
    virtual ~TrackSignals() = default;

    virtual void setSemaphore(bool on) = 0;
    virtual void setRaceFlag(bool running) = 0;
    // Raised at START when the program setting asks for it; cleared otherwise and at the end.
    virtual void setRaceRts(bool raceStarting) = 0;
    // Runs the beacon after a race when the relay board drives one and no run is in progress;
    // returns whether it started.
    virtual bool startBeaconAfterRace(int coolDownSeconds) = 0;
    virtual void stopBeacon() = 0;
    // The last step of a race's end: sets the ramp clocks when the option asks for it.
    virtual void timeSyncAfterRace() = 0;
    virtual void setStoring(bool storing) = 0;
};
