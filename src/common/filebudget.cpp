/*
 * Reads and sets the POSIX limits on open descriptors and address space, and tells a server
 * whether a new descriptor number lies in the reserve at the top of the limit. Where these calls
 * are not compiled in, the queries give -1 and the setters give false.
 */
#include "common/filebudget.h"

#include <QDir>

#include <algorithm>
#include <limits>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace FileBudget {

qint64 openFileLimit()
{
#ifdef Q_OS_UNIX
    rlimit l {};
    if (getrlimit(RLIMIT_NOFILE, &l) == 0)
        return l.rlim_cur == RLIM_INFINITY ? std::numeric_limits<qint64>::max() : qint64(l.rlim_cur);
#endif
    return -1;
}

qint64 raiseOpenFileLimit()
{
#ifdef Q_OS_UNIX
    rlimit l {};
    if (getrlimit(RLIMIT_NOFILE, &l) == 0 && l.rlim_cur < l.rlim_max) {
        l.rlim_cur = l.rlim_max;
        // A refused setrlimit is ignored: the limit read back afterwards shows what took effect.
        setrlimit(RLIMIT_NOFILE, &l);
    }
#endif
    return openFileLimit();
}

bool setOpenFileLimit(qint64 soft)
{
#ifdef Q_OS_UNIX
    rlimit l {};
    if (getrlimit(RLIMIT_NOFILE, &l) != 0)
        return false;
    // With an unlimited hard limit the requested value is taken as it is; otherwise it is capped
    // at the hard limit.
    l.rlim_cur = l.rlim_max == RLIM_INFINITY ? rlim_t(soft) : std::min(rlim_t(soft), l.rlim_max);
    return setrlimit(RLIMIT_NOFILE, &l) == 0;
#else
    Q_UNUSED(soft);
    return false;
#endif
}

bool setAddressSpaceLimit(qint64 bytes)
{
#ifdef Q_OS_UNIX
    rlimit l {};
    if (getrlimit(RLIMIT_AS, &l) != 0)
        return false;
    l.rlim_cur = l.rlim_max == RLIM_INFINITY ? rlim_t(bytes) : std::min(rlim_t(bytes), l.rlim_max);
    return setrlimit(RLIMIT_AS, &l) == 0;
#else
    Q_UNUSED(bytes);
    return false;
#endif
}

bool inReserve(qintptr descriptor, int reserve)
{
    const qint64 limit = openFileLimit();
    // Example: limit 1024 and reserve 64: descriptor 960 or higher is in the reserve. An unknown
    // limit (-1) never puts a descriptor in the reserve.
    return limit > 0 && descriptor >= 0 && qint64(descriptor) >= limit - reserve;
}

int openFileCount()
{
#ifdef Q_OS_LINUX
    const QDir fds(QStringLiteral("/proc/self/fd"));
    if (fds.exists())
        return int(fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size()) - 1;
#endif
    return -1;
}

} // namespace FileBudget
