#include "common/instancelock.h"

#include <QDir>
#include <QFile>

InstanceLock::InstanceLock(const QString &path)
    : m_path(path)
    , m_lock(path)
{
    // A lock is never stale while its program lives: the owner's process id decides.
    m_lock.setStaleLockTime(0);
}

InstanceLock::Result InstanceLock::tryLock()
{
    m_message.clear();
    if (m_lock.tryLock(0))
        return Result::Taken;
    QString reason;
    switch (m_lock.error()) {
    case QLockFile::LockFailedError:
        m_message = heldByAnotherMessage();
        return Result::HeldByAnother;
    case QLockFile::PermissionError:
        reason = QStringLiteral("přístup odepřen");
        break;
    case QLockFile::NoError:
    case QLockFile::UnknownError:
        reason = QStringLiteral("neznámá chyba");
        break;
    }
    const QString system = systemReason();
    if (!system.isEmpty())
        reason += QStringLiteral(" (") + system + u')';
    m_message = QStringLiteral("Nelze vytvořit zámek %1: %2").arg(QDir::toNativeSeparators(m_path), reason);
    return Result::CannotCreate;
}

QString InstanceLock::heldByAnotherMessage()
{
    return QStringLiteral("Program Lapora je již jednou spuštěn !");
}

QString InstanceLock::systemReason() const
{
    // QLockFile tells only the kind of failure; the same create again says what the system
    // refused ("Read-only file system", "Not a directory", ...). Should it succeed now, the
    // file it made is not a lock and goes at once.
    QFile probe(m_path);
    if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        probe.close();
        probe.remove();
        return QString();
    }
    return probe.errorString();
}
