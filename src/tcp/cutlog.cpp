/*
 * Throttles the logging of connection cuts per cause. note() counts every cut and lets one through
 * per kQuietMs, reporting how many it held back; line() turns that result into the text to log, or
 * an empty string.
 */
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

QString CutLog::line(const QString &cause, qint64 nowMs, const QString &text)
{
    int suppressed = 0;
    if (!note(cause, nowMs, &suppressed))
        return QString();
    if (suppressed == 0)
        return text;
    return text + QStringLiteral(" (a %1× dalších od minulého záznamu)").arg(suppressed);
}
