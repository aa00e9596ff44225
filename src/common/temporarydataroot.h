#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

// A data root of its own in the temporary folder, for a run that must leave nothing behind (the
// demo): a "Lapora-XXXXXX" folder that holds an owner lock while the program runs and is
// removed with everything in it when the object goes. A program that was killed cannot remove
// its folder; the next one finds it by its lock and removes it (removeStale).
class TemporaryDataRoot
{
public:
    // A folder without a lock that was changed less than this long ago may belong to a program
    // that is just starting (between creating the folder and locking it).
    static constexpr qint64 kUnlockedGraceMs = 10 * 60 * 1000;

    // Creates the folder in tempFolder and locks it; isValid() says whether that worked.
    explicit TemporaryDataRoot(const QString &tempFolder);
    ~TemporaryDataRoot();
    TemporaryDataRoot(const TemporaryDataRoot &) = delete;
    TemporaryDataRoot &operator=(const TemporaryDataRoot &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }

    // Removes the "Lapora-XXXXXX" folders in tempFolder whose program is gone: every lock in
    // them (the owner lock and the data root's lapora.lock) is free, because the process that
    // took it no longer runs. A folder with no lock at all goes once it has been left unchanged
    // for unlockedGraceMs. A folder whose lock cannot be read, and anything that is not a plain
    // folder, stays. Returns the removed folders.
    static QStringList removeStale(const QString &tempFolder, qint64 unlockedGraceMs = kUnlockedGraceMs);

    static QString ownerLockName() { return QStringLiteral("owner.lock"); }

private:
    QString m_path;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
};
