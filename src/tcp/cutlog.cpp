#include "tcp/cutlog.h"

bool CutLog::note(const QString &cause, qint64 nowMs, int *suppressed)
{
    Cause &c = m_causes[cause];
    ++c.total;
    if (c.logged && nowMs - c.loggedAtMs < kQuietMs) {
        ++c.sinceLogged;
        return false;
    }
    if (suppressed)
        *suppressed = c.sinceLogged;
    c.logged = true;
    c.loggedAtMs = nowMs;
    c.sinceLogged = 0;
    return true;
}
