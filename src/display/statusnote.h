#pragma once

#include <QString>

// What the race's status panel shows: the race's own text, or for a while a note that answers
// a command of the operator ("Předchozí jízda: ..."). The race's text is refreshed often (every
// change of the race display); a note stays at least kHoldMs all the same, then the race's
// latest text returns. Times are monotonic milliseconds (Clock::monotonicMs()).
class StatusNote
{
public:
    static constexpr qint64 kHoldMs = 5000;

    // The race's text. Returns true when it is to be shown now (no note is held).
    bool setRaceText(const QString &text, qint64 nowMs);
    // A note, shown from now on for at least kHoldMs.
    void showNote(const QString &note, qint64 nowMs);
    // Ends a note whose time is over. Returns true when the race's text is to be shown again.
    bool expire(qint64 nowMs);

    bool holdingNote() const { return m_holding; }
    // Milliseconds until the held note may go (0 when none is held or its time is over).
    qint64 remainingMs(qint64 nowMs) const;
    // What the panel is to show.
    QString shown() const { return m_holding ? m_note : m_raceText; }

private:
    QString m_raceText;
    QString m_note;
    qint64 m_noteEndsAt = 0;
    bool m_holding = false;
};
