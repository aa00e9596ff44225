#include "common/atomicfile.h"

#include <QSaveFile>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

namespace {

bool fail(QSaveFile &file, QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    file.cancelWriting();
    return false;
}

} // namespace

namespace AtomicFile {

bool syncToDisk(int handle)
{
#ifdef Q_OS_WIN
    return _commit(handle) == 0;
#else
    // The data and the size; a time stamp alone is not worth a journal commit.
    int rc = 0;
    do {
#ifdef Q_OS_LINUX
        rc = ::fdatasync(handle);
#else
        rc = ::fsync(handle);
#endif
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
#endif
}

bool write(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(data) != data.size())
        return fail(file, error, file.errorString());
    // QSaveFile buffers: without this, an out-of-space error may appear only inside commit(),
    // and some Qt versions rename the short file over the old one all the same.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return fail(file, error, file.errorString());
    if (!syncToDisk(file.handle()))
        return fail(file, error, QString::fromLocal8Bit(std::strerror(errno)));
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace AtomicFile
