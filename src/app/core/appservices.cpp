/*
 * Answers the race engine's storage hooks by passing them to the track manager, the program
 * settings file, TOP 10, the printer and the driver definitions. Settings writes go through
 * told(), which posts a failure to the notices when they are set and returns the outcome. The
 * optional collaborators are null-checked, so a call to one that is not set does nothing or
 * returns an empty result.
 */
#include "app/core/appservices.h"

#include "common/notices.h"
#include "common/paths.h"
#include "common/settingssave.h"
#include "definitions/definitionstore.h"
#include "print/raceprinter.h"
#include "race/racestate.h"
#include "settings/programsettingsstore.h"
#include "settings/trackmanager.h"
#include "store/top10services.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDefinitions, "lapora.definitions")

AppServices::AppServices(RaceArchive &archive, TrackManager &tracks)
    : StoreServices(archive, tracks.current())
    , m_tracks(tracks)
{
}

// Every settings write passes through here, and its outcome is returned so the caller can pass it
// on. Without notices, a failure is only returned.
bool AppServices::told(const SettingsSave &save)
{
    // Written during a race or at its end: the failure waits in the notices, nothing stops.
    if (!save && m_notices)
        m_notices->post(save.message, QStringLiteral("Chyba"), Notices::Severity::Error);
    return bool(save);
}

bool AppServices::writeLastRun(const QString &raceId)
{
    return told(ProgramSettingsStore::setLastRun(Paths::programIni(), raceId));
}

lapora::Ms AppServices::readTrackRecord(const QString &trackName)
{
    return m_tracks.readRecord(trackName);
}

bool AppServices::writeTrackRecord(const QString &trackName, const QString &raceId, lapora::Ms time)
{
    QString why;
    // On failure writeRecord fills why; together with the track ini path it becomes a failed save,
    // so it reaches the notices like the other settings writes.
    if (m_tracks.writeRecord(trackName, raceId, time, &why))
        return true;
    return told(SettingsSave::failed(m_tracks.trackIniPath(), why));
}

void AppServices::loadTop10(const QString &trackName)
{
    if (m_top10)
        m_top10->loadTop10(trackName);
}

void AppServices::mergeTop10(const RaceState &race, const RaceData &data, lapora::Ms recordLimit, int protectiveDays)
{
    if (m_top10)
        m_top10->mergeTop10(race, data, recordLimit, protectiveDays);
}

void AppServices::writeRecordNameFlag(bool value)
{
    // The result is dropped: the operator learns of a failure only through told's notice.
    told(ProgramSettingsStore::setGlobalBool(Paths::programIni(), QStringLiteral("ch_jmeno"), value));
}

bool AppServices::printRace(const QString &raceId)
{
    // With no printer set, this counts as a failed print.
    return m_printer && m_printer->autoPrint(raceId);
}

QString AppServices::printNote() const
{
    return m_printer ? m_printer->lastNote() : QString();
}

QStringList AppServices::definedDriverNames(lapora::DateTimeMs day, int raceNumber)
{
    if (!m_definitions)
        return {};
    QStringList names;
    QString error;
    // The race has started: a failed read leaves its names empty and is logged, the race goes on.
    if (!m_definitions->loadDefinedNames(raceNumber, day, &names, &error)) {
        qCWarning(lcDefinitions) << "definitions of race" << raceNumber << "could not be read:" << error;
        return {};
    }
    return names;
}
