#pragma once

#include <QHash>
#include <QString>

// A server cuts connections for a few causes (full, idle, too large, not reading); a flood makes
// thousands of cuts. The log gets one line per cause: the first cut logs, later ones are counted,
// and a cause that recurs after the quiet interval logs again with the count since its last line.
class CutLog
{
public:
    static constexpr qint64 kQuietMs = 60 * 1000;

    // True when this cut is to be logged now; *suppressed: cuts of the cause not logged since its
    // last line.
    bool note(const QString &cause, qint64 nowMs, int *suppressed = nullptr);
    // The log line of this cut: the text, with the count of the cuts not logged since the cause's
    // last line; empty when the cut is only counted.
    QString line(const QString &cause, qint64 nowMs, const QString &text);
    // Cuts of the cause since the start (logged or not).
    int count(const QString &cause) const { return m_causes.value(cause).total; }
    void clear() { m_causes.clear(); }

private:
    struct Cause {
        qint64 loggedAtMs = 0;
        int sinceLogged = 0;
        int total = 0;
        bool logged = false;
    };
    QHash<QString, Cause> m_causes;
};
