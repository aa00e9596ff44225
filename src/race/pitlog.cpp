/*
 * Answers PIT queries by scanning the records newest first, so every lookup returns the latest
 * matching record. A visit is identified by kart and visit number; its entry and exit records
 * share that number and differ only by direction. The durations and the count text combine these
 * lookups, and use negative markers for a visit that cannot be measured and for one still open.
 */
#include "race/pitlog.h"

using namespace lapora;

namespace {
const QString kIn = QStringLiteral("in");
const QString kOut = QStringLiteral("out");
} // namespace

// mid(0, kCapacity) keeps the first 500 rows: a longer list loses its tail, and a shorter one is
// taken whole.
PitLog::PitLog(const QList<PitEvent> &events)
    : m_events(events.mid(0, kCapacity))
{
}

bool PitLog::append(const PitEvent &event)
{
    // A full log refuses the new record and drops nothing it already holds, so the earlier visits
    // keep both halves.
    if (count() >= kCapacity)
        return false;
    m_events.append(event);
    return true;
}

const PitEvent *PitLog::lastOf(int kart) const
{
    for (auto it = m_events.crbegin(); it != m_events.crend(); ++it)
        if (it->kart == kart)
            return &*it;
    return nullptr;
}

int PitLog::lastNumber(int kart, const QString &direction) const
{
    for (auto it = m_events.crbegin(); it != m_events.crend(); ++it)
        if (it->kart == kart && it->direction == direction)
            return it->visitNumber;
    return 0;
}

const PitEvent *PitLog::find(int kart, int visit, const QString &direction) const
{
    for (auto it = m_events.crbegin(); it != m_events.crend(); ++it)
        if (it->kart == kart && it->visitNumber == visit && it->direction == direction)
            return &*it;
    return nullptr;
}

const PitEvent *PitLog::last(int kart, int visit) const
{
    for (auto it = m_events.crbegin(); it != m_events.crend(); ++it)
        if (it->kart == kart && it->visitNumber == visit)
            return &*it;
    return nullptr;
}

int PitLog::lastPitNumber(int kart) const
{
    const PitEvent *e = lastOf(kart);
    return e ? e->visitNumber : 0;
}

int PitLog::lastEntryNumber(int kart) const
{
    return lastNumber(kart, kIn);
}

int PitLog::lastExitNumber(int kart) const
{
    return lastNumber(kart, kOut);
}

int PitLog::lastPitLaps(int kart) const
{
    const PitEvent *e = lastOf(kart);
    return e ? e->lapsSoFar : 0;
}

DateTimeMs PitLog::lastPitEntryTime(int kart) const
{
    const PitEvent *e = lastOf(kart);
    return e ? e->entryTime : 0;
}

DateTimeMs PitLog::pitEntryTime(int kart, int visit) const
{
    const PitEvent *e = find(kart, visit, kIn);
    return e ? e->entryTime : 0;
}

DateTimeMs PitLog::pitExitTime(int kart, int visit) const
{
    const PitEvent *e = find(kart, visit, kOut);
    return e ? e->exitTime : 0;
}

// The ionly check looks at the visit's latest record in either direction. Example: an entry at
// 36000000 ms and an exit at 36090500 ms give 90500; an entry with no exit gives kInPit; an added
// exit carries its entry's time, so entry equals exit and the result is 0.
Ms PitLog::pitDuration(int kart, int visit) const
{
    const PitEvent *e = last(kart, visit);
    if (e && e->status == QLatin1String("ionly"))
        return kNotMeasurable;
    const DateTimeMs entry = pitEntryTime(kart, visit);
    const DateTimeMs exit = pitExitTime(kart, visit);
    if (entry != 0 && exit == 0)
        return kInPit;
    if (entry != exit)
        return exit - entry;
    return 0;
}

QString PitLog::pitStatus(int kart, int visit, const QString &direction) const
{
    const PitEvent *e = find(kart, visit, direction);
    return e ? e->status : QString();
}

bool PitLog::hasPit(int kart, int visit) const
{
    return last(kart, visit) != nullptr;
}

QString PitLog::pitCountText(int kart) const
{
    const int n = lastPitNumber(kart);
    // Example: three visits with the third still open give "2+1"; with the third closed they give
    // "3"; a kart with no visits gives "0".
    if (n > 0 && pitDuration(kart, n) == kInPit)
        return QString::number(n - 1) + QStringLiteral("+1");
    return QString::number(n);
}
