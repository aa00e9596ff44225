/*
 * Checks InstanceLock, which claims a lock file under the data root and reports through tryLock
 * and message whether it got the lock, found it held, or could not create it. A lock held by one
 * object refuses a second object on the same path, and it is released when its holder is
 * destroyed. When the data root lies under a regular file, is missing, or is read-only, tryLock
 * reports CannotCreate with a message naming the native path and a reason, and it leaves no lock
 * file behind.
 */
#include "common/instancelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The lock on a data root tells a second program apart from a lock that cannot be made.
class InstanceLockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondLockIsAnotherProgram();
    void lockThatCannotBeMadeSaysWhy_data();
    void lockThatCannotBeMadeSaysWhy();
};

void InstanceLockTest::secondLockIsAnotherProgram()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lapora.lock"));
    {
        InstanceLock first(path);
        // Both objects live in one process, so the lock must refuse a second holder even there.
        QCOMPARE(first.tryLock(), InstanceLock::Result::Taken);
        QVERIFY(first.message().isEmpty());
        InstanceLock second(path);
        QCOMPARE(second.tryLock(), InstanceLock::Result::HeldByAnother);
        QCOMPARE(second.message(), QStringLiteral("Program Lapora je již jednou spuštěn !"));
    }
    // Released with its owner: the next program takes it.
    InstanceLock next(path);
    QCOMPARE(next.tryLock(), InstanceLock::Result::Taken);
}

void InstanceLockTest::lockThatCannotBeMadeSaysWhy_data()
{
    QTest::addColumn<QString>("layout"); // how the data root is broken
    QTest::addColumn<QString>("reason"); // a part of the message after the path
    // These two fail for root as well.
    QTest::newRow("data root under a regular file") << "under-file"
                                                    << "neznámá chyba";
    QTest::newRow("data root missing") << "missing"
                                       << "neznámá chyba";
    QTest::newRow("data root only for reading") << "read-only"
                                                << "přístup odepřen";
}

void InstanceLockTest::lockThatCannotBeMadeSaysWhy()
{
    QFETCH(QString, layout);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("root"));
    if (layout == QLatin1String("under-file")) {
        // Creates a regular file named root, then points the data root below it, so that no folder
        // can be made there.
        QFile file(root);
        QVERIFY(file.open(QIODevice::WriteOnly));
        root += QStringLiteral("/data");
    } else if (layout == QLatin1String("missing")) {
        root += QStringLiteral("/not/there");
    } else {
        QVERIFY(QDir().mkpath(root));
        // Read and search only, no write; if a probe file can still be made, this user ignores
        // permissions, so the test restores them and skips.
        QVERIFY(QFile::setPermissions(root, QFile::ReadOwner | QFile::ExeOwner));
        QFile probe(root + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this user writes into folders only for reading (root)");
        }
    }
    const QString path = root + QStringLiteral("/lapora.lock");
    InstanceLock lock(path);
    QCOMPARE(lock.tryLock(), InstanceLock::Result::CannotCreate);
    const QString expectedStart
        = QStringLiteral("Nelze vytvořit zámek %1: %2").arg(QDir::toNativeSeparators(path), reason);
    QVERIFY2(lock.message().startsWith(expectedStart), qPrintable(lock.message()));
    // The system's own reason follows in brackets.
    QVERIFY2(lock.message().endsWith(u')'), qPrintable(lock.message()));
    QVERIFY(!lock.message().contains(QStringLiteral("spuštěn")));
    QVERIFY(!QFileInfo::exists(path));
    // Write permission is given back so that QTemporaryDir can remove the folder.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_GUILESS_MAIN(InstanceLockTest)
#include "tst_instancelock.moc"
