#pragma once

#include "common/timevalue.h"
#include "race/racebackup.h"
#include "race/tracksignals.h"

#include <QString>

// In place of the ramp link's signals and the running-race backup: nothing. For the tests and
// benchmarks that drive the race path and its outputs, not the line or the disk.
struct NullSignals : TrackSignals {
    void setSemaphore(bool) override { }
    void setRaceFlag(bool) override { }
    void setRaceRts(bool) override { }
    bool startBeaconAfterRace(int) override { return false; }
    void stopBeacon() override { }
    void timeSyncAfterRace() override { }
    void setStoring(bool) override { }
};

struct NullBackup : RaceBackup {
    bool initBackup(const RaceState &) override { return true; }
    bool backupDriverNames(const RaceState &, const RaceData &) override { return true; }
    void closeBackup(const QString &) override { }
    bool backupPass(const PassBackupRow &) override { return true; }
    bool backupPitEvent(const QString &, const PitEventRow &, int) override { return true; }
    bool backupLastPassTime(const QString &, int, int, lapora::DateTimeMs) override { return true; }
    bool backupLapTime(const QString &, int, int, lapora::Ms) override { return true; }
};
