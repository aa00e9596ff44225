/*
 * Carries the race engine's store requests to the archive: it gives out race numbers and ids that
 * clash with nothing the program still holds, and it stores finished races. When a save fails, the
 * race is copied into m_waiting. If a folder is set, it also goes into a recovery file, in the
 * recovery folder or else the fallback one. storeUnsavedRaces() later retries the waiting races in
 * order; for each one stored, it removes the file and closes the running backup. For this reason,
 * numbers and ids are checked against the archive, the waiting list, the recovery files and the
 * open backup.
 */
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
    // Any number the later sources hold can only raise this starting value.
    int number = m_archive.nextRaceNumber(TableNames::monthTableName(day), day, &ok, &m_lastError);
    if (!ok)
        number = 1;
    const lapora::DateTimeMs date = lapora::dateOnly(day);
    // Example: the archive gives 4 and a waiting race of that day has number 6, so the result
    // becomes 7.
    for (const Waiting &w : std::as_const(m_waiting))
        if (lapora::dateOnly(w.race.race.RaceDate) == date)
            number = std::max(number, w.race.race.RaceNumber + 1);
    // Every recovery file in both folders is read in full just for its date and number; a file
    // that cannot be read is skipped.
    for (const QString &folder : { m_recoveryFolder, m_fallbackFolder }) {
        if (folder.isEmpty())
            continue;
        for (const QString &path : UnsavedRace::filesIn(folder)) {
            UnsavedRace file;
            if (file.read(path) && lapora::dateOnly(file.race.RaceDate) == date)
                number = std::max(number, file.race.RaceNumber + 1);
        }
    }
    if (m_backup) {
        const QList<BackupIndexRow> rows = m_backup->racesOfDay(date);
        // Rows already closed are left out, so only their open races keep their numbers.
        for (const BackupIndexRow &row : rows)
            if (!row.closed)
                number = std::max(number, row.raceNumber + 1);
    }
    return number;
}

bool StoreServices::raceIdTaken(const QString &raceId)
{
    BackupIndexRow row;
    const auto fileIn = [&raceId](const QString &folder) {
        return !folder.isEmpty() && QFile::exists(QDir(folder).filePath(UnsavedRace::fileName(raceId)));
    };
    // Only the month table that monthTableHolding picks is searched in the archive. Recovery files
    // are matched by their name for the id.
    return m_archive.raceExists(raceId, m_archive.monthTableHolding(raceId)) || fileIn(m_recoveryFolder)
        || fileIn(m_fallbackFolder)
        || std::any_of(
            m_waiting.cbegin(), m_waiting.cend(), [&raceId](const Waiting &w) { return w.race.race.RaceId == raceId; })
        || (m_backup && m_backup->indexRow(raceId, &row));
}

bool StoreServices::saveRace(const RaceState &race, const RaceData &data)
{
    const lapora::DateTimeMs now = Clock::now();
    UnsavedRace unsaved;
    // The month comes from the time of saving, not the race date. A race that starts on a month's
    // last evening and ends after midnight goes into the new month.
    unsaved.monthTable = TableNames::monthTableName(now);
    // Without a PIT log, the race is stored with no PIT events.
    unsaved.pitLog = m_pitLog ? m_pitLog->events() : QList<PitEvent>();
    unsaved.extras = RaceArchive::extrasFor(m_track, m_version, now);
    // Cleared so that saveFailure() only ever describes this save.
    m_saveFailure.clear();
    if (m_archive.saveRace(unsaved.monthTable, race, data, unsaved.pitLog, unsaved.extras, m_observer, &m_lastError))
        return true;

    m_saveFailure = QStringLiteral("Databáze ") + QDir::toNativeSeparators(m_archive.filePath()) + QStringLiteral(": ")
        + m_lastError;
    qCWarning(lcStore) << "race" << race.RaceId << "not stored:" << m_lastError;
    unsaved.race = race;
    unsaved.data = data;
    Waiting waiting { unsaved, QString() };
    // With no folder set, the race waits in memory only, and the message has no file part.
    if (m_recoveryFolder.isEmpty() && m_fallbackFolder.isEmpty()) {
        m_waiting.append(waiting);
        return false;
    }
    QString why;
    // The race joins m_waiting whether or not a file was written; an empty path marks it as having
    // none.
    waiting.file = writeRecoveryFile(unsaved, &why);
    m_waiting.append(waiting);
    const QString retry = QStringLiteral(" Program jej zkouší uložit každou minutu a při ukončení; ručně příkazem "
                                         "\"Uložit neuložené závody\".");
    if (!waiting.file.isEmpty()) {
        // The lines of the message are separated by \r.
        m_saveFailure += QStringLiteral("\rZávod je uložen v záchranném souboru ")
            + QDir::toNativeSeparators(waiting.file) + QStringLiteral(" a v paměti programu.") + retry;
    } else {
        m_saveFailure += QStringLiteral("\rNepodařilo se zapsat ani záchranný soubor: ") + why
            + QStringLiteral("\rZávod zůstává jen v paměti programu. Neukončujte program, uvolněte místo na disku.")
            + retry;
        qCWarning(lcStore) << "race" << race.RaceId << "recovery file not written:" << why;
    }
    return false;
}

QString StoreServices::writeRecoveryFile(const UnsavedRace &race, QString *error) const
{
    QStringList reasons;
    for (const QString &folder : { m_recoveryFolder, m_fallbackFolder }) {
        if (folder.isEmpty())
            continue;
        const QString path = QDir(folder).filePath(UnsavedRace::fileName(race.race.RaceId));
        QString why;
        // The first folder where creating the folder and writing the file both succeed gives the
        // path; otherwise the next folder is tried.
        if (QDir().mkpath(folder) && race.write(path, &why))
            return path;
        if (why.isEmpty())
            why = QStringLiteral("složku nelze vytvořit");
        reasons.append(QDir::toNativeSeparators(path) + QStringLiteral(": ") + why);
    }
    // The reasons for every folder tried are joined with "; ".
    if (error)
        *error = reasons.join(QStringLiteral("; "));
    return QString();
}

QStringList StoreServices::unsavedRaceNumbers() const
{
    QStringList numbers;
    for (const Waiting &w : m_waiting)
        numbers.append(QString::number(w.race.race.RaceNumber));
    return numbers;
}

void StoreServices::keepUnsaved(const UnsavedRace &race, const QString &file)
{
    m_waiting.append({ race, file });
}

int StoreServices::storeUnsavedRaces(QString *error)
{
    int stored = 0;
    bool reported = false;
    // i moves on only when a race stays, because removeAt shifts the next race into slot i.
    for (qsizetype i = 0; i < m_waiting.size();) {
        Waiting &w = m_waiting[i];
        QString why;
        // A race stored before a kill whose file survived must not be stored twice.
        const bool already = m_archive.raceExists(w.race.race.RaceId, w.race.monthTable);
        if (already
            || m_archive.saveRace(
                w.race.monthTable, w.race.race, w.race.data, w.race.pitLog, w.race.extras, nullptr, &why)) {
            qCInfo(lcStore) << "race" << w.race.race.RaceId << "stored after waiting";
            if (!w.file.isEmpty() && !QFile::remove(w.file))
                qCWarning(lcStore) << "recovery file" << w.file << "stored but not removed";
            // The race's running backup is closed once the race is in the archive.
            if (m_backup)
                m_backup->closeRunBackup(w.race.race.RaceId);
            m_waiting.removeAt(i);
            ++stored;
            continue;
        }
        // *error keeps the reason of the first failure only; later failures are not reported.
        if (!reported) {
            reported = true;
            if (error)
                *error = QStringLiteral("Databáze ") + QDir::toNativeSeparators(m_archive.filePath())
                    + QStringLiteral(": ") + why;
        }
        // A waiting race with no file gets another try at one. If that fails, file stays empty for
        // the next round.
        if (w.file.isEmpty())
            w.file = writeRecoveryFile(w.race, nullptr);
        ++i;
    }
    return stored;
}
