/*
 * Makes a uniquely named folder in the temporary folder, holds an owner lock in it while the
 * object lives, and removes the folder when the object goes. removeStale treats a matching folder
 * as abandoned when every lock in it can be taken, or when it has no lock and has been unchanged
 * for the grace period.
 */
#include "common/temporarydataroot.h"

#include "common/clock.h"
#include "common/timevalue.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <vector>

namespace {

const QString kPrefix = QStringLiteral("Lapora-");

// Other folders that start with the prefix are never touched.
bool isRootName(const QString &name)
{
    // QTemporaryDir replaces the six X of the template.
    static const QRegularExpression pattern(QStringLiteral("^Lapora-[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

QStringList lockNames()
{
    return { TemporaryDataRoot::ownerLockName(), QStringLiteral("lapora.lock") };
}

} // namespace

TemporaryDataRoot::TemporaryDataRoot(const QString &tempFolder)
{
    QTemporaryDir dir(QDir(tempFolder).filePath(kPrefix + QStringLiteral("XXXXXX")));
    if (!dir.isValid()) {
        m_error = dir.errorString();
        return;
    }
    // Otherwise the local QTemporaryDir would delete the folder on return; from here this object's
    // destructor removes it.
    dir.setAutoRemove(false);
    auto lock = std::make_unique<QLockFile>(QDir(dir.path()).filePath(ownerLockName()));
    // With a stale time of 0, age alone never makes a lock stale; only a lock whose process is
    // gone can be taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        m_error = QStringLiteral("lock file error %1").arg(int(lock->error()));
        // Without its lock the folder would look abandoned, so it goes at once.
        QDir(dir.path()).removeRecursively();
        return;
    }
    m_path = dir.path();
    m_lock = std::move(lock);
}

TemporaryDataRoot::~TemporaryDataRoot()
{
    // An object whose constructor failed has no folder and no lock.
    if (m_path.isEmpty())
        return;
    m_lock->unlock();
    QDir(m_path).removeRecursively();
}

QStringList TemporaryDataRoot::removeStale(const QString &tempFolder, qint64 unlockedGraceMs)
{
    QStringList removed;
    const QFileInfoList entries
        = QDir(tempFolder)
              .entryInfoList({ kPrefix + QLatin1Char('*') }, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    const QDateTime now = lapora::toQDateTime(Clock::now());
    for (const QFileInfo &entry : entries) {
        // Symbolic links are skipped, so the recursive removal never follows a link out of the
        // temporary folder.
        if (entry.isSymLink() || !isRootName(entry.fileName()))
            continue;
        const QDir dir(entry.absoluteFilePath());
        bool owned = false;
        bool hadLock = false;
        std::vector<std::unique_ptr<QLockFile>> taken;
        for (const QString &name : lockNames()) {
            const QString lockPath = dir.filePath(name);
            if (!QFileInfo::exists(lockPath))
                continue;
            hadLock = true;
            auto lock = std::make_unique<QLockFile>(lockPath);
            lock->setStaleLockTime(0);
            // Taken only when the lock is free or its process is gone.
            if (!lock->tryLock(0)) {
                // One lock held by a running process is enough to keep the whole folder.
                owned = true;
                break;
            }
            taken.push_back(std::move(lock));
        }
        if (owned)
            continue;
        // A folder with any lock present skips the grace check, because every one of its locks was
        // taken above.
        if (!hadLock && entry.lastModified().msecsTo(now) < unlockedGraceMs)
            continue;
        // Released (their files go) just before the folder: a program starting meanwhile finds a
        // folder without locks that was changed a moment ago, and leaves it.
        for (const auto &lock : taken)
            lock->unlock();
        if (QDir(dir).removeRecursively())
            removed.append(entry.absoluteFilePath());
    }
    return removed;
}
