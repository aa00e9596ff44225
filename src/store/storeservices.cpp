#include "store/storeservices.h"

#include "common/clock.h"
#include "race/pitlog.h"
#include "race/racestate.h"
#include "store/racearchive.h"
#include "store/runbackup.h"
#include "store/tablenames.h"
#include "store/unsavedrace.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcStore, "lapora.store")
} // namespace

StoreServices::StoreServices(RaceArchive &archive, const TrackSettings &track)
    : m_archive(archive)
    , m_track(track)
{
}

int StoreServices::nextRaceNumber(lapora::DateTimeMs day)
{
    bool ok = false;
    const int number = m_archive.NextRaceNumber(TableNames::MonthTableName(day), day, &ok, &m_lastError);
    return ok ? number : 1;
}

bool StoreServices::raceIdTaken(const QString &raceId)
{
    BackupIndexRow row;
    return m_archive.RaceExists(raceId, m_archive.MonthTableHolding(raceId))
        || (!m_recoveryFolder.isEmpty()
            && QFile::exists(QDir(m_recoveryFolder).filePath(UnsavedRace::fileName(raceId))))
        || (m_backup && m_backup->indexRow(raceId, &row));
}

bool StoreServices::saveRace(const RaceState &race, const RaceData &data)
{
    const lapora::DateTimeMs now = Clock::now();
    UnsavedRace unsaved;
    unsaved.monthTable = TableNames::MonthTableName(now);
    unsaved.pitLog = m_pitLog ? m_pitLog->events() : QList<PitEventRow>();
    unsaved.extras = RaceArchive::ExtrasFor(m_track, m_version, now);
    m_saveFailure.clear();
    if (m_archive.SaveRace(unsaved.monthTable, race, data, unsaved.pitLog, unsaved.extras, m_observer, &m_lastError))
        return true;

    m_saveFailure = QStringLiteral("Databáze ") + QDir::toNativeSeparators(m_archive.filePath()) + QStringLiteral(": ")
        + m_lastError;
    qCWarning(lcStore) << "race" << race.RaceId << "not stored:" << m_lastError;
    if (m_recoveryFolder.isEmpty())
        return false;
    unsaved.race = race;
    unsaved.data = data;
    const QString path = QDir(m_recoveryFolder).filePath(UnsavedRace::fileName(race.RaceId));
    QString why;
    if (unsaved.write(path, &why)) {
        m_saveFailure += QStringLiteral("\rZávod je uložen v záchranném souboru ") + QDir::toNativeSeparators(path)
            + QStringLiteral(" a při příštím startu programu bude nabídnut k uložení.");
    } else {
        m_saveFailure += QStringLiteral("\rNepodařilo se zapsat ani záchranný soubor ") + QDir::toNativeSeparators(path)
            + QStringLiteral(": ") + why
            + QStringLiteral("\rZávod zůstává jen v paměti programu. Neukončujte program.");
        qCWarning(lcStore) << "race" << race.RaceId << "recovery file not written:" << why;
    }
    return false;
}
