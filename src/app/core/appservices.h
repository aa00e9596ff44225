#pragma once

#include "store/storeservices.h"

class Notices;
struct SettingsSave;
class RacePrinter;
class DefinitionStore;
class Top10Services;
class TrackManager;

// The race engine's collaborators: the race store (archive), the track records, TOP 10 and the
// program settings file. They run on the race path: a settings file that cannot be written is
// posted to the notices, never shown as a box.
class AppServices : public StoreServices
{
public:
    AppServices(RaceArchive &archive, TrackManager &tracks);

    bool writeLastRun(const QString &raceId) override;
    lapora::Ms readTrackRecord(const QString &trackName) override;
    bool writeTrackRecord(const QString &trackName, const QString &raceId, lapora::Ms time) override;
    void loadTop10(const QString &trackName) override;
    void mergeTop10(const RaceState &race, const RaceData &data, lapora::Ms recordLimit, int protectiveDays) override;
    void setTop10(Top10Services *top10) { m_top10 = top10; }
    void writeRecordNameFlag(bool value) override;
    // The automatic print after a race goes to the printing (not owned; may be null).
    void setPrinter(RacePrinter *printer) { m_printer = printer; }
    bool printRace(const QString &raceId) override;
    QString printNote() const override;
    // The names defined for the race number of the day (the driver definitions).
    QStringList definedDriverNames(lapora::DateTimeMs day, int raceNumber) override;
    void setDefinitions(DefinitionStore *definitions) { m_definitions = definitions; }
    // Where the failed writes go (not owned; may be null: logged only).
    void setNotices(Notices *notices) { m_notices = notices; }

private:
    TrackManager &m_tracks;
    Top10Services *m_top10 = nullptr;
    RacePrinter *m_printer = nullptr;
    DefinitionStore *m_definitions = nullptr;
    Notices *m_notices = nullptr;

    // Posts the settings file's failure as a notice; returns ok.
    bool told(const SettingsSave &save);
};
