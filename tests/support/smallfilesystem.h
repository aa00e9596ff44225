#pragma once

#include <QString>
#include <QTemporaryDir>

// A tmpfs of a few kilobytes mounted on a temporary folder, for the faults of a full or read-only
// disk. Mounting needs root (CI runs as root); without it available() is false and why() says
// why, and the test skips that case.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(int kilobytes);
    ~SmallFileSystem();

    bool available() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Fills the file system up to `leaveFree` bytes (fewer when the block size rounds).
    bool fill(qint64 leaveFree);
    // Frees what fill() took.
    void unfill();
    bool remountReadOnly(bool readOnly);

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};
