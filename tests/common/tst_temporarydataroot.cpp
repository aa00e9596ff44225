/*
 * Checks a temporary data root: a fresh folder with the program's prefix made under a given
 * parent, held by an owner lock while the object lives and deleted with it. It also checks
 * removeStale, which deletes such left-behind folders only when their locks are free, and returns
 * the paths it removed. Folders are built by hand with makeFolder and locked with real lock files.
 * One set of locks is taken by a forked child that then exits, so the locks name a process that no
 * longer exists.
 */
#include "common/temporarydataroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>
#endif

class TemporaryDataRootTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createdLockedAndRemoved();
    void staleFolders();
    void missingTempFolder();

private:
    // Makes parent/name with a one-byte data2/race.db inside, so a test can later tell whether a
    // folder's contents survived.
    static QString makeFolder(const QString &parent, const QString &name)
    {
        const QString path = QDir(parent).filePath(name);
        QDir().mkpath(path);
        QFile file(path + QStringLiteral("/data2/race.db"));
        // Made before the file is opened, since opening a file for writing does not create missing
        // folders.
        QDir().mkpath(path + QStringLiteral("/data2"));
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
        return path;
    }
};

void TemporaryDataRootTest::createdLockedAndRemoved()
{
    QTemporaryDir temp;
    // Kept outside the inner block so the folder can still be checked after the root is destroyed.
    QString path;
    {
        TemporaryDataRoot root(temp.path());
        QVERIFY2(root.isValid(), qPrintable(root.errorString()));
        path = root.path();
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
        QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("Lapora-")));
        // Held: another taker fails.
        QLockFile other(path + QLatin1Char('/') + TemporaryDataRoot::ownerLockName());
        // tryLock(0) returns at once instead of waiting, and fails because root holds the owner
        // lock.
        QVERIFY(!other.tryLock(0));
        makeFolder(path, QStringLiteral("ini"));
        // A running program's folder is never stale, however old.
        QCOMPARE(TemporaryDataRoot::removeStale(temp.path(), 0), QStringList());
        // A second root under the same parent gets a folder of its own.
        TemporaryDataRoot second(temp.path());
        QVERIFY(second.isValid());
        QVERIFY(second.path() != path);
    }
    // Leaving the block destroys both roots, and the added ini contents go with their folder, so
    // the parent ends up empty.
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TemporaryDataRootTest::staleFolders()
{
#ifndef Q_OS_UNIX
    QSKIP("takes a lock in a child process that then dies");
#else
    QTemporaryDir temp;
    const QString t = temp.path();

    // A demo that was killed: its locks stay behind, their process is gone.
    const QString killed = makeFolder(t, QStringLiteral("Lapora-Kill3d"));
    // The child takes both locks and leaves through _exit, which runs no destructors, so the lock
    // files stay on disk while their process is gone.
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile owner(killed + QLatin1Char('/') + TemporaryDataRoot::ownerLockName());
        QLockFile root(killed + QStringLiteral("/lapora.lock"));
        const bool ok = owner.tryLock(0) && root.tryLock(0);
        ::_exit(ok ? 0 : 1);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Exit status 0 means the child got both locks.
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY(QFileInfo::exists(killed + QStringLiteral("/lapora.lock")));

    // A running program that holds only the data root's lock (its owner lock went missing).
    const QString running = makeFolder(t, QStringLiteral("Lapora-Run123"));
    // Only the data root's lock is held, and removeStale must still keep this folder.
    QLockFile runningLock(running + QStringLiteral("/lapora.lock"));
    QVERIFY(runningLock.tryLock(0));
    // A lock nobody can read: kept, as it cannot be told to be free.
    const QString unreadable = makeFolder(t, QStringLiteral("Lapora-Garbge"));
    {
        QFile f(unreadable + QLatin1Char('/') + TemporaryDataRoot::ownerLockName());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a lock\n");
    }
    // No lock at all: an older program's folder, or one that is starting this moment.
    const QString unlocked = makeFolder(t, QStringLiteral("Lapora-NoLock"));
    // Not ours.
    const QString otherName = makeFolder(t, QStringLiteral("Lapora-1234567"));
    const QString otherPrefix = makeFolder(t, QStringLiteral("Laporax-ABCDEF"));
    // A plain file and a symlink that carry the prefix must be left alone. The link's target lies
    // outside the parent, and its contents are checked afterwards.
    QFile file(QDir(t).filePath(QStringLiteral("Lapora-FILE01")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QTemporaryDir elsewhere;
    const QString target = makeFolder(elsewhere.path(), QStringLiteral("precious"));
    QVERIFY(QFile::link(target, QDir(t).filePath(QStringLiteral("Lapora-Link01"))));

    // Within the grace time the unlocked folder stays.
    QCOMPARE(TemporaryDataRoot::removeStale(t, 60 * 60 * 1000), QStringList({ killed }));
    QVERIFY(!QFileInfo::exists(killed));
    QVERIFY(QFileInfo::exists(unlocked));
    // Once it has been left alone long enough it goes too.
    QCOMPARE(TemporaryDataRoot::removeStale(t, 0), QStringList({ unlocked }));

    for (const QString &kept : { running, unreadable, otherName, otherPrefix })
        QVERIFY2(QFileInfo::exists(kept + QStringLiteral("/data2/race.db")), qPrintable(kept));
    QVERIFY(QFileInfo::exists(file.fileName()));
    QVERIFY(QFileInfo::exists(target + QStringLiteral("/data2/race.db")));
    QVERIFY(QFileInfo(QDir(t).filePath(QStringLiteral("Lapora-Link01"))).isSymLink());
    // The lock held by this process is still held after both calls.
    QVERIFY(runningLock.isLocked());
#endif
}

// A parent folder that does not exist makes the root invalid with an error text. removeStale,
// called there with its default grace time, removes nothing.
void TemporaryDataRootTest::missingTempFolder()
{
    QTemporaryDir temp;
    const QString missing = temp.filePath(QStringLiteral("gone/deeper"));
    TemporaryDataRoot root(missing);
    QVERIFY(!root.isValid());
    QVERIFY(!root.errorString().isEmpty());
    QCOMPARE(TemporaryDataRoot::removeStale(missing), QStringList());
}

QTEST_GUILESS_MAIN(TemporaryDataRootTest)
#include "tst_temporarydataroot.moc"
