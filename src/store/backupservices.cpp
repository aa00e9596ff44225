#include "store/backupservices.h"

#include "common/auditentry.h"
#include "race/racestate.h"
#include "store/runbackup.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcBackup, "lapora.backup")
} // namespace

BackupServices::BackupServices(RunBackup &backup)
    : m_backup(backup)
{
}

QString BackupServices::failureText(const QString &error)
{
    const QString lower = error.toLower();
    const bool full = lower.contains(QLatin1String("disk is full")) || lower.contains(QLatin1String("no space"))
        || lower.contains(QLatin1String("disk full"));
    return QStringLiteral("Záloha závodu selhala: ") + (full ? QStringLiteral("disk je plný") : error);
}

bool BackupServices::initBackup(const RaceState &race)
{
    // A disk that is full at the start does not cost the race its backup: the race's index row
    // and tables wait like any write, ahead of its passes, and are made once space returns.
    write(race.RaceId, [race](RunBackup &b, QString *error) { return b.initRunBackup(race, error); });
    return true;
}

bool BackupServices::backupDriverNames(const RaceState &race, const RaceData &data)
{
    const QString names = RunBackup::driverNamesText(data);
    // As the start: names that cannot be written now wait, and the race keeps its backup.
    write(race.RaceId, [raceId = race.RaceId, names](RunBackup &b, QString *error) {
        return b.backupDriverNames(raceId, names, error);
    });
    return true;
}

void BackupServices::closeBackup(const QString &raceId)
{
    // The race is stored (or needs no backup any more): its waiting writes are of no use, except
    // the rows of the passings stream that its counted laps still owe.
    for (auto it = m_unwritten.begin(); it != m_unwritten.end();) {
        if (it->raceId != raceId) {
            ++it;
        } else if (it->afterClose) {
            it->run = std::move(it->afterClose);
            it->afterClose = nullptr;
            ++it;
        } else {
            it = m_unwritten.erase(it);
        }
    }
    m_backup.closeRunBackup(raceId, &m_lastError);
    if (m_unwritten.empty() && !m_failure.isEmpty())
        caughtUp();
}

bool BackupServices::backupPass(const PassBackupRow &row)
{
    const bool counted = !row.ignored && row.lapIndex > 0;
    auto passing = [row](RunBackup &b, QString *error) { return b.recordPassing(row.raceId, row, error); };
    return write(
        row.raceId, [row](RunBackup &b, QString *error) { return b.backupPass(row.raceId, row, error); },
        counted ? std::function<bool(RunBackup &, QString *)>(passing) : nullptr);
}

bool BackupServices::recordPassing(const PassBackupRow &row)
{
    return write(row.raceId, [row](RunBackup &b, QString *error) { return b.recordPassing(row.raceId, row, error); });
}

bool BackupServices::backupPitEvent(const QString &raceId, const PitEvent &event, int autostartKart)
{
    return write(raceId, [raceId, event, autostartKart](RunBackup &b, QString *error) {
        return b.backupPitEvent(raceId, event, autostartKart, error);
    });
}

bool BackupServices::backupLastPassTime(const QString &raceId, int kart, int lap, lapora::DateTimeMs time)
{
    return write(raceId, [raceId, kart, lap, time](RunBackup &b, QString *error) {
        return b.backupLastPassTime(raceId, kart, lap, time, error);
    });
}

bool BackupServices::backupLapTime(const QString &raceId, int kart, int lap, lapora::Ms lapTime)
{
    return write(raceId, [raceId, kart, lap, lapTime](RunBackup &b, QString *error) {
        return b.backupLapTime(raceId, kart, lap, lapTime, error);
    });
}

bool BackupServices::backupLapCorrection(const QString &raceId, int kart, int latestLap, lapora::DateTimeMs lastPass,
    int lap, lapora::Ms lapTime, const AuditEntry &entry)
{
    // One write: the rows and the entry wait, and go again, together.
    return write(raceId, [=](RunBackup &b, QString *error) {
        return b.backupLapCorrection(raceId, kart, latestLap, lastPass, lap, lapTime, entry, error);
    });
}

bool BackupServices::backupInsertedLap(const PassBackupRow &row, const AuditEntry &entry)
{
    auto passing = [row](RunBackup &b, QString *error) { return b.recordPassing(row.raceId, row, error); };
    return write(
        row.raceId,
        [row, entry](RunBackup &b, QString *error) { return b.backupInsertedLap(row.raceId, row, entry, error); },
        passing);
}

void BackupServices::beginBatch()
{
    if (!m_inBatch) {
        m_batch.clear();
        m_batchFailed = false;
    }
    m_inBatch = true;
    m_backup.beginBatch();
}

bool BackupServices::write(const QString &raceId, std::function<bool(RunBackup &, QString *)> run,
    std::function<bool(RunBackup &, QString *)> afterClose)
{
    Write w { raceId, std::move(run), std::move(afterClose) };
    // Order matters (a corrected lap rewrites rows written before it): once one write waits,
    // every later one waits behind it.
    const bool ahead = m_batchFailed || !replay();
    if (ahead || !w.run(m_backup, &m_lastError)) {
        if (m_inBatch)
            m_batchFailed = true;
        m_unwritten.push_back(std::move(w));
        failed();
        return false;
    }
    if (m_inBatch)
        m_batch.push_back(std::move(w));
    else if (!m_failure.isEmpty() && m_unwritten.empty())
        caughtUp();
    return true;
}

bool BackupServices::replay()
{
    if (m_unwritten.empty())
        return true;
    if (m_batchFailed)
        return false;
    std::vector<Write> waiting;
    waiting.swap(m_unwritten);
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        if (!waiting[i].run(m_backup, &m_lastError)) {
            if (m_inBatch)
                m_batchFailed = true;
            m_unwritten.assign(
                std::make_move_iterator(waiting.begin() + qsizetype(i)), std::make_move_iterator(waiting.end()));
            failed();
            return false;
        }
        if (m_inBatch)
            m_batch.push_back(std::move(waiting[i]));
    }
    return true;
}

bool BackupServices::commitBatch(int ramp, int replyCount)
{
    // Even a reply without passes gives the waiting writes another chance.
    if (m_inBatch)
        replay();
    const bool committed = m_backup.commitBatch(ramp, replyCount, &m_lastError);
    m_inBatch = false;
    if (!committed) {
        // The transaction was rolled back: everything it held waits again, ahead of what
        // already waited behind it.
        m_batch.insert(
            m_batch.end(), std::make_move_iterator(m_unwritten.begin()), std::make_move_iterator(m_unwritten.end()));
        m_unwritten.swap(m_batch);
        failed();
    } else if (m_unwritten.empty() && !m_failure.isEmpty()) {
        caughtUp();
    }
    m_batch.clear();
    m_batchFailed = false;
    return committed && m_unwritten.empty();
}

void BackupServices::failed()
{
    const QString reason = failureText(m_lastError);
    if (reason == m_failure)
        return;
    const bool first = m_failure.isEmpty();
    m_failure = reason;
    if (first)
        qCWarning(lcBackup).noquote() << reason << "(" << m_lastError << ")";
    if (m_onFailure)
        m_onFailure(m_failure);
}

void BackupServices::caughtUp()
{
    m_failure.clear();
    qCInfo(lcBackup) << "race backup writes again, nothing is missing";
    if (m_onFailure)
        m_onFailure(QString());
}
