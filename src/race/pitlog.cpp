#include "race/pitlog.h"

using namespace lapora;

namespace {
const QString kIn = QStringLiteral("in");
const QString kOut = QStringLiteral("out");
} // namespace

PitLog::PitLog(const QList<PitEvent> &events)
    : m_events(events.mid(0, kCapacity))
{
}

bool PitLog::append(const PitEvent &event)
{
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

int PitLog::LastPitNumber(int kart) const
{
    const PitEvent *e = lastOf(kart);
    return e ? e->visitNumber : 0;
}

int PitLog::LastEntryNumber(int kart) const
{
    return lastNumber(kart, kIn);
}

int PitLog::LastExitNumber(int kart) const
{
    return lastNumber(kart, kOut);
}

int PitLog::LastPitLaps(int kart) const
{
    const PitEvent *e = lastOf(kart);
    return e ? e->lapsSoFar : 0;
}

DateTimeMs PitLog::LastPitEntryTime(int kart) const
{
    const PitEvent *e = lastOf(kart);
    return e ? e->entryTime : 0;
}

DateTimeMs PitLog::PitEntryTime(int kart, int visit) const
{
    const PitEvent *e = find(kart, visit, kIn);
    return e ? e->entryTime : 0;
}

DateTimeMs PitLog::PitExitTime(int kart, int visit) const
{
    const PitEvent *e = find(kart, visit, kOut);
    return e ? e->exitTime : 0;
}

Ms PitLog::PitDuration(int kart, int visit) const
{
    const PitEvent *e = last(kart, visit);
    if (e && e->status == QLatin1String("ionly"))
        return kNotMeasurable;
    const DateTimeMs entry = PitEntryTime(kart, visit);
    const DateTimeMs exit = PitExitTime(kart, visit);
    if (entry != 0 && exit == 0)
        return kInPit;
    if (entry != exit)
        return exit - entry;
    return 0;
}

QString PitLog::PitStatus(int kart, int visit, const QString &direction) const
{
    const PitEvent *e = find(kart, visit, direction);
    return e ? e->status : QString();
}

bool PitLog::HasPit(int kart, int visit) const
{
    return last(kart, visit) != nullptr;
}

QString PitLog::PitCountText(int kart) const
{
    const int n = LastPitNumber(kart);
    if (n > 0 && PitDuration(kart, n) == kInPit)
        return QString::number(n - 1) + QStringLiteral("+1");
    return QString::number(n);
}
