#pragma once

#include "common/clock.h"
#include "race/raceengine.h"
#include "race/raceoutputs.h"
#include "race/raceservices.h"
#include "ramp/linkstate.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"
#include "support/scriptedprompt.h"

#include <QSet>
#include <QStringList>

#include <memory>

// Records what the race engine asks of the other subsystems, in order.
class RecordingServices : public RaceServices
{
public:
    int nextRaceNumber(lapora::DateTimeMs day) override;
    bool writeLastRun(const QString &raceId) override;
    bool initBackup(const RaceState &race) override;
    bool backupDriverNames(const RaceState &race, const RaceData &data) override;
    void closeBackup(const QString &raceId) override;
    void loadTop10(const QString &trackName) override;
    void mergeTop10(const RaceState &race, const RaceData &data, lapora::Ms limit, int days) override;
    bool saveRace(const RaceState &race, const RaceData &data) override;
    lapora::Ms readTrackRecord(const QString &trackName) override;
    bool writeTrackRecord(const QString &trackName, int raceNumber, lapora::Ms time) override;
    void writeRecordNameFlag(bool value) override;
    QStringList definedDriverNames(lapora::DateTimeMs day, int raceNumber) override;
    bool printRace(const QString &raceId) override;
    void timeSyncAfterRace() override;
    // Behaves like the link's beacon timer: one run at a time, only with a beacon configured.
    void startBeaconAfterRace(int coolDownSeconds) override;
    void stopBeacon() override;

    QStringList calls;
    QHash<qint64, int> storedPerDay;
    bool failLastRun = false;
    bool failBackupInit = false;
    bool failBackupNames = false;
    bool failSave = false;
    bool beacon = true;       // the relay board drives a beacon
    bool beaconOn = false;    // a run is in progress
    int beaconSeconds = 0;    // length of the last run started
    LinkState *link = nullptr;
    const ProgramSettings *settings = nullptr;
    lapora::Ms trackRecord = lapora::kMissingTime;
    QStringList definedNames;
};

class RecordingOutputs : public RaceOutputs
{
public:
    bool isOn(Output o) const override { return on.contains(int(o)); }
    void refresh(Output o, bool raceRunning) override;
    void clearPassLists() override { calls.append(QStringLiteral("clearPassLists")); }
    void rebuildLapChart() override { calls.append(QStringLiteral("rebuildLapChart")); }
    void rebuildPitPanel() override { calls.append(QStringLiteral("rebuildPitPanel")); }
    void signalRaceEndOnMonitor4() override { calls.append(QStringLiteral("monitor4End")); }

    void turnOnAll();
    QStringList refreshes() const; // only the refresh calls
    static QString name(Output o);

    QSet<int> on;
    QStringList calls;
};

// One race engine with its settings, a manual clock and recording collaborators.
struct RaceFixture {
    RaceFixture();
    ~RaceFixture();

    // A lap pass for tests that do not go through pass processing: records lap `lap` of the kart.
    void addLap(int kart, int lap, lapora::Ms value);
    // Runs the cool-down to its end by ticking the cool-down handler.
    void tickCoolDown(int ticks);

    ManualClock clock;
    ScriptedPrompt prompt;
    ProgramSettings settings;
    TrackSettings track;
    LinkState link;
    RecordingServices services;
    RecordingOutputs outputs;
    std::unique_ptr<RaceEngine> engine;
};
