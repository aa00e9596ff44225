/*
 * Mounts a size-limited tmpfs over a temporary directory by running the mount command, and lets
 * tests fill it, empty it or switch it between read-only and read-write. The constructor keeps in
 * m_why the reason a mount failed. The destructor's body runs before the members are destroyed, so
 * the lazy unmount happens before QTemporaryDir removes the folder, and it only unmounts when the
 * mount succeeded.
 */
#include "support/smallfilesystem.h"

#include <QFile>
#include <QProcess>
#include <QStorageInfo>

#include <unistd.h>

namespace {

bool run(const QStringList &arguments, QString *why)
{
    QProcess process;
    process.start(QStringLiteral("mount"), arguments);
    // A timeout, a crash and a non-zero exit all count as failure; the reason joins the command,
    // its stderr and the process error string.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (why)
            *why = QStringLiteral("mount ") + arguments.join(u' ') + QStringLiteral(": ")
                + QString::fromLocal8Bit(process.readAllStandardError()).trimmed() + process.errorString();
        return false;
    }
    return true;
}

} // namespace

SmallFileSystem::SmallFileSystem(int kilobytes)
{
    if (::geteuid() != 0) {
        m_why = QStringLiteral("mounting a small file system needs root");
        return;
    }
    m_mounted = run({ QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                        QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), m_dir.path() },
        &m_why);
}

SmallFileSystem::~SmallFileSystem()
{
    if (!m_mounted)
        return;
    // -l detaches the mount even when files on it are still open.
    QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), m_dir.path() });
}

bool SmallFileSystem::fill(qint64 leaveFree)
{
    QFile filler(m_dir.filePath(QStringLiteral(".filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray block(1024, 'x');
    // Free space is read again on each pass, and the loop stops once the target is reached or a
    // write fails, for example on a full disk; it still returns true in both cases.
    while (true) {
        QStorageInfo info(m_dir.path());
        info.refresh();
        const qint64 free = info.bytesAvailable();
        if (free <= leaveFree)
            break;
        // Each write is at most 1024 bytes and never more than the gap to leaveFree: with 700
        // bytes free and leaveFree 500, the chunk is 200.
        const qint64 chunk = qMin<qint64>(block.size(), free - leaveFree);
        if (filler.write(block.constData(), chunk) != chunk || !filler.flush())
            break;
    }
    return true;
}

void SmallFileSystem::unfill()
{
    QFile::remove(m_dir.filePath(QStringLiteral(".filler")));
}

bool SmallFileSystem::remountReadOnly(bool readOnly)
{
    return run(
        { QStringLiteral("-o"), readOnly ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"), m_dir.path() },
        &m_why);
}
