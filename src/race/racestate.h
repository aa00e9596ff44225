#pragma once

#include "common/timevalue.h"

#include <QString>

// The one race the program knows about: the running race, or the last one after its end.
struct RaceState {
    bool RaceRunning = false;
    lapora::DateTimeMs StartTime = 0;
    lapora::Ms Duration = 0;
    lapora::DateTimeMs PlannedEnd = 0;
    lapora::Ms CoolDown = 0;
    lapora::Ms VirtualDuration = 0;
    lapora::DateTimeMs RaceDate = 0;
    lapora::DateTimeMs EndTime = 0;
    lapora::Ms TrackRecord = lapora::kMissingTime;
    lapora::Ms RecordCandidate = lapora::kMissingTime;
    lapora::Ms AutostartLeft = 0;
    bool PrintAtEnd = true;
    bool SaveAtEnd = true;
    bool BackupActive = false;
    bool MinLapActive = false;
    QString RaceId;
    QString TrackName;
    int RaceNumber = 0;
    int RaceLaps = 0;
    int LapLength = 0;
    int AutostartKart = 0;
    bool AutostartPause = false;
    bool PitProtection = false;
    int PitProtectionLeft = 0; // seconds
    QString PrintRaceId;
    int CoolDownLeft = 0;
    bool DefinitionsChanged = false;
    bool BeaconSuppressed = false;
    bool RaceInterrupted = false;
    int IgnoredPassCount = 0;
    // The semaphore, beacon and race flag are the link's outputs: the engine sets them through
    // its track signals.
};

enum class RacePhase { Idle, Running, CoolDown, Storing, AutostartPause };
