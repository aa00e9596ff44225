#pragma once

#include "common/clock.h"
#include "race/passbackuprow.h"
#include "race/passprocessor.h"
#include "race/passsoundqueue.h"
#include "race/raceengine.h"
#include "ramp/hardwareconfig.h"
#include "ramp/tprujezd.h"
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
    bool backupPass(const PassBackupRow &row) override;
    void loadTop10(const QString &trackName) override;
    void mergeTop10(const RaceState &race, const RaceData &data, lapora::Ms limit, int days) override;
    bool saveRace(const RaceState &race, const RaceData &data) override;
    lapora::Ms readTrackRecord(const QString &trackName) override;
    bool writeTrackRecord(const QString &trackName, const QString &raceId, lapora::Ms time) override;
    void writeRecordNameFlag(bool value) override;
    QStringList definedDriverNames(lapora::DateTimeMs day, int raceNumber) override;
    bool printRace(const QString &raceId) override;
    void timeSyncAfterRace() override;
    // Behaves like the link's beacon timer: one run at a time, only with a beacon configured.
    void startBeaconAfterRace(int coolDownSeconds) override;
    void stopBeacon() override;
    void setRaceRts(bool raceStarting) override { link->rtsRequested = raceStarting && settings->RTSuse; }

    QStringList calls;
    QList<PassBackupRow> backupRows;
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
    void addPassRow(int kart, const QString &timeText, bool ignored, bool restored) override;
    void closeSettingsWindow() override { calls.append(QStringLiteral("closeSettings")); }
    void refreshTrackPanel() override { calls.append(QStringLiteral("trackPanel")); }
    QStringList rows() const; // the pass rows only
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

    // A kart pass on a ramp, the ramp clock at `at` (milliseconds after the fixture's start).
    void pass(int ramp, int kart, lapora::Ms at, const QString &accu = QStringLiteral("80"));
    void relay(bool start, bool stop, bool stopWithoutPrint);
    // Ramp 1 is the lap line and may start races; relay board commands on.
    void standardHardware();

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
    HardwareConfig hardware;
    PassSoundQueue sounds;
    int soundsPlayed = 0;
    QStringList errors;
    lapora::DateTimeMs origin = 0;
    std::unique_ptr<RaceEngine> engine;
    std::unique_ptr<PassProcessor> passes;
};
