#pragma once

#include "common/clock.h"
#include "common/errorlog.h"
#include "common/notices.h"
#include "race/passbackuprow.h"
#include "race/passprocessor.h"
#include "race/passsoundqueue.h"
#include "race/racebackup.h"
#include "race/raceengine.h"
#include "race/raceoutputs.h"
#include "race/raceservices.h"
#include "ramp/hardwareconfig.h"
#include "ramp/linkstate.h"
#include "ramp/tprujezd.h"
#include "ramp/tracksignals.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"
#include "support/scriptedprompt.h"

#include <QSet>
#include <QStringList>

#include <memory>

// Records what the race engine asks of the other subsystems, in order: its services, the
// running-race backup and the track signals (kept in `link` as the ramp link keeps them).
class RecordingServices : public RaceServices, public RaceBackup, public TrackSignals
{
public:
    int nextRaceNumber(lapora::DateTimeMs day) override;
    bool raceIdTaken(const QString &raceId) override { return takenIds.contains(raceId); }
    bool writeLastRun(const QString &raceId) override;
    bool initBackup(const RaceState &race) override;
    bool backupDriverNames(const RaceState &race, const RaceData &data) override;
    void closeBackup(const QString &raceId) override;
    bool backupPass(const PassBackupRow &row) override;
    bool backupPitEvent(const QString &raceId, const PitEvent &event, int autostartKart) override;
    bool backupLastPassTime(const QString &raceId, int kart, int lap, lapora::DateTimeMs time) override;
    bool backupLapTime(const QString &raceId, int kart, int lap, lapora::Ms lapTime) override;
    void loadTop10(const QString &trackName) override;
    void mergeTop10(const RaceState &race, const RaceData &data, lapora::Ms limit, int days) override;
    bool saveRace(const RaceState &race, const RaceData &data) override;
    QString saveFailure() const override { return QString(); }
    lapora::Ms readTrackRecord(const QString &trackName) override;
    bool writeTrackRecord(const QString &trackName, const QString &raceId, lapora::Ms time) override;
    void writeRecordNameFlag(bool value) override;
    QStringList definedDriverNames(lapora::DateTimeMs day, int raceNumber) override;
    bool printRace(const QString &raceId) override;
    QString printNote() const override { return QString(); }
    void timeSyncAfterRace() override;
    // Behaves like the link's beacon timer: one run at a time, only with a beacon configured.
    bool startBeaconAfterRace(int coolDownSeconds) override;
    void stopBeacon() override;
    void setRaceRts(bool raceStarting) override { link->rtsRequested = raceStarting && settings->RTSuse; }
    void setSemaphore(bool on) override { link->SemaforOn = on; }
    void setRaceFlag(bool running) override { link->RaceFlag = running; }
    void setStoring(bool storing) override;

    QStringList calls;
    QList<PassBackupRow> backupRows;
    // PIT events and lap corrections as "pit kart visit status", "lastPass kart lap time" (the pass
    // time after timeOrigin), "lapTime kart lap time".
    QStringList backupCorrections;
    lapora::DateTimeMs timeOrigin = 0;
    bool failBackupPass = false;
    bool failBackupCorrection = false;
    QHash<qint64, int> storedPerDay;
    // The ids of the races with a backup or stored.
    QSet<QString> takenIds;
    bool failLastRun = false;
    bool failBackupInit = false;
    bool failBackupNames = false;
    bool failSave = false;
    bool beacon = true; // the relay board drives a beacon
    bool beaconOn = false; // a run is in progress
    int beaconSeconds = 0; // length of the last run started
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

// Collects the error log's lines.
struct RecordingErrorLog : ErrorLog {
    void logError(const QString &line) override { lines.append(line); }
    QStringList lines;
};

// One race engine with its settings, a manual clock and recording collaborators.
struct RaceFixture {
    // backup: where the engine writes the race's backup; the recording services without it.
    explicit RaceFixture(RaceBackup *backup = nullptr);
    ~RaceFixture();

    // A kart pass on a ramp, the ramp clock at `at` (milliseconds after the fixture's start).
    void pass(int ramp, int kart, lapora::Ms at, const QString &accu = QStringLiteral("80"));
    void relay(bool start, bool stop, bool stopWithoutPrint);
    // Ramp 1 is the lap line and may start races; relay board commands on.
    void standardHardware();

    // A lap pass for tests that do not go through pass processing: records lap `lap` of the kart
    // through the engine's commands (lap 0 is the zero pass; laps come in order).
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
    RecordingErrorLog errorLog;
    QStringList &errors = errorLog.lines;
    lapora::DateTimeMs origin = 0;
    Notices notices;
    std::unique_ptr<RaceEngine> engine;
    std::unique_ptr<PassProcessor> passes;
};
