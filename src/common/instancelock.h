#pragma once

#include <QLockFile>
#include <QString>

// The lock that keeps a second program off a data root. Taking it fails for two different
// reasons that the operator must be told apart: another program holds it, or the lock file
// cannot be made at all (a folder only for reading, a full or missing disk).
class InstanceLock
{
public:
    enum class Result { Taken, HeldByAnother, CannotCreate };

    explicit InstanceLock(const QString &path);

    // Does not wait; a lock left by a program that was killed is taken over.
    Result tryLock();
    // Why the last tryLock() failed, as the operator reads it; empty after success.
    QString message() const { return m_message; }
    QString path() const { return m_path; }

    static QString heldByAnotherMessage();

private:
    // What the system says when the lock file is created here by hand.
    QString systemReason() const;

    QString m_path;
    QLockFile m_lock;
    QString m_message;
};
