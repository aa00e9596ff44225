#pragma once

#include "common/timevalue.h"
#include "race/racebackup.h"
#include "race/raceservices.h"
#include "ramp/tracksignals.h"

#include <QString>
#include <QStringList>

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
    bool backupPitEvent(const QString &, const PitEvent &, int) override { return true; }
    bool backupLastPassTime(const QString &, int, int, lapora::DateTimeMs) override { return true; }
    bool backupLapTime(const QString &, int, int, lapora::Ms) override { return true; }
};

// In place of the program's services: race numbers from 1, no id taken, the race stored and
// nothing else done. For the tests and benchmarks whose race is not stored for real.
struct NullServices : RaceServices {
    int nextRaceNumber(lapora::DateTimeMs) override { return 1; }
    bool raceIdTaken(const QString &) override { return false; }
    bool writeLastRun(const QString &) override { return true; }
    void loadTop10(const QString &) override { }
    void mergeTop10(const RaceState &, const RaceData &, lapora::Ms, int) override { }
    bool saveRace(const RaceState &, const RaceData &) override { return true; }
    QString saveFailure() const override { return QString(); }
    lapora::Ms readTrackRecord(const QString &) override { return lapora::kMissingTime; }
    bool writeTrackRecord(const QString &, const QString &, lapora::Ms) override { return true; }
    void writeRecordNameFlag(bool) override { }
    QStringList definedDriverNames(lapora::DateTimeMs, int) override { return {}; }
    bool printRace(const QString &) override { return false; }
    QString printNote() const override { return QString(); }
};
