#include "monitors/pagefile.h"

#include <QFileInfo>
#include <QTemporaryFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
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
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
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
