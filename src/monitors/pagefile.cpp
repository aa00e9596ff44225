#include "monitors/pagefile.h"

#include <QFileInfo>
#include <QTemporaryFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#endif

namespace PageFile {

namespace {

bool fail(QTemporaryFile &file, QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    file.setAutoRemove(true);
    return false;
}

} // namespace

bool replace(const QString &path, const QByteArray &data, QString *error)
{
    const QFileInfo target(path);
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return fail(file, error, file.errorString());
    // A full disk may show only when the buffers are flushed: check both.
    if (file.write(data) != data.size() || !file.flush() || file.error() != QFileDevice::NoError)
        return fail(file, error, file.errorString());
    file.setPermissions(
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    file.close();
    file.setAutoRemove(false);
    const QString temporary = file.fileName();
#ifdef Q_OS_WIN
    if (!MoveFileExW(reinterpret_cast<const wchar_t *>(temporary.utf16()),
            reinterpret_cast<const wchar_t *>(path.utf16()), MOVEFILE_REPLACE_EXISTING)) {
        QFile::remove(temporary);
        if (error)
            *error = QStringLiteral("rename failed");
        return false;
    }
#else
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(path);
#ifdef Q_OS_LINUX
    // Swapping the two names replaces the page as atomically as renaming over it, but does not
    // make the file system start writing the new page to the disk at once (ext4 does that on a
    // rename over an existing file, which may block for milliseconds on a busy disk). The old
    // page, now under the temporary name, is then removed; a browser still reading it reads it
    // whole. Where swapping is not supported, or the name is not a file yet (none, or a folder
    // that the rename refuses), the rename below does it.
    struct stat existing;
    if (::lstat(to.constData(), &existing) == 0 && S_ISREG(existing.st_mode)
        && ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        ::unlink(from.constData());
        return true;
    }
#endif
    if (std::rename(from.constData(), to.constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        if (error)
            *error = reason;
        return false;
    }
#endif
    return true;
}

} // namespace PageFile
