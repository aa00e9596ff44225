/*
 * Decides whether a held note or the race's text is shown, handing back to the text once the
 * note's end time has passed.
 */
#include "display/statusnote.h"

#include <algorithm>

bool StatusNote::setRaceText(const QString &text, qint64 nowMs)
{
    m_raceText = text;
    // Stored even while a note is held, so expiry shows the latest race text.
    return !m_holding || expire(nowMs);
}

void StatusNote::showNote(const QString &note, qint64 nowMs)
{
    m_note = note;
    m_noteEndsAt = nowMs + kHoldMs;
    m_holding = true;
}

bool StatusNote::expire(qint64 nowMs)
{
    if (!m_holding || nowMs < m_noteEndsAt)
        return false;
    m_holding = false;
    return true;
}

qint64 StatusNote::remainingMs(qint64 nowMs) const
{
    return m_holding ? std::max<qint64>(0, m_noteEndsAt - nowMs) : 0;
}
