#pragma once

#include "common/timevalue.h"
#include "race/pitevent.h"

#include <QList>
#include <QString>

// The PIT log of a race: its entries and exits in the order of the passes, with the queries
// the displays, the monitors and the printouts ask. Records are appended, never removed while
// the race runs; the log holds at most kCapacity of them. The print copy of a stored race is a
// PitLog built from the stored rows and answers the same queries.
class PitLog
{
public:
    static constexpr int kCapacity = 500;

    // The duration of a visit that is not measurable (simplex), and of a visit still open.
    static constexpr lapora::Ms kNotMeasurable = -1;
    static constexpr lapora::Ms kInPit = -2;

    PitLog() = default;
    // A copy of stored events (the print copy); rows beyond the capacity are left out.
    explicit PitLog(const QList<PitEvent> &events);

    void clear() { m_events.clear(); }
    // Appends one record; false (and nothing changes) when the log is full.
    bool append(const PitEvent &event);
    int count() const { return int(m_events.size()); }
    int room() const { return kCapacity - count(); }
    const QList<PitEvent> &events() const { return m_events; }
    const PitEvent &at(int index) const { return m_events.at(index); }

    int lastPitNumber(int kart) const;
    int lastEntryNumber(int kart) const;
    int lastExitNumber(int kart) const;
    int lastPitLaps(int kart) const;
    lapora::DateTimeMs lastPitEntryTime(int kart) const;
    lapora::DateTimeMs pitEntryTime(int kart, int visit) const;
    lapora::DateTimeMs pitExitTime(int kart, int visit) const;
    // The time in the pit lane: kNotMeasurable for a simplex visit, kInPit while the kart is
    // in the lane, exit − entry otherwise (0 for a repaired visit).
    lapora::Ms pitDuration(int kart, int visit) const;
    QString pitStatus(int kart, int visit, const QString &direction) const;
    bool hasPit(int kart, int visit) const;
    // The number of visits; an open visit shows as the visits before it followed by "+1".
    QString pitCountText(int kart) const;
    // Whether the kart is in the pit lane now (its last entry has no exit).
    bool inPitLane(int kart) const { return lastExitNumber(kart) < lastEntryNumber(kart); }

    // The last record of the visit in that direction; nullptr when none.
    const PitEvent *find(int kart, int visit, const QString &direction) const;
    // The last record of the visit in either direction; nullptr when none.
    const PitEvent *last(int kart, int visit) const;

private:
    const PitEvent *lastOf(int kart) const;
    int lastNumber(int kart, const QString &direction) const;

    QList<PitEvent> m_events;
};
