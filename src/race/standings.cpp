/*
 * Derives per-kart figures and rankings from the race's lap table. The constructor scans every lap
 * row once into KartStats, the leader's lap count and the race's best lap. of() keeps the last
 * Standings per thread and builds a new one only when the table, its generation or the autostart
 * kart differ. The two orderings are built on first request and cached in m_orderings per
 * parameter set. Each is sorted by a text key, numbered by assignPositions and given gap texts.
 */
#include "race/standings.h"

#include "common/timetext.h"
#include "race/racedata.h"

#include <algorithm>

using namespace lapora;

Standings::Standings(const RaceData &data, int autostartKart)
    : m_data(data)
    , m_autostartKart(autostartKart)
{
    // One pass over the table, lap by lap: the table is laid out lap-major, so this walks memory
    // in order. The figures are gathered in plain arrays the compiler can keep close.
    constexpr int n = kMaxKart + 1;
    std::array<int, n> valid {};
    std::array<int, n> lastIndex {};
    std::array<Ms, n> run {};
    // best starts at kMissingTime, so any recorded lap below it replaces it; worst starts at 1, so
    // any lap above 1 replaces it.
    std::array<Ms, n> best;
    std::array<Ms, n> worst;
    best.fill(kMissingTime);
    worst.fill(1);
    Ms raceBest = kMissingTime;
    int leader = 0;
    // A zero cell means no lap. leader ends as the highest lap number any kart has, e.g. karts at
    // laps 12 and 15 give 15.
    for (int l = 1; l <= RaceData::kMaxLap; ++l) {
        const Ms *row = data.lapRow(l);
        bool any = false;
        for (int k = 1; k < n; ++k) {
            const Ms v = row[k];
            if (v == 0)
                continue;
            any = true;
            ++valid[k];
            run[k] += v;
            lastIndex[k] = l;
            best[k] = v < best[k] ? v : best[k];
            worst[k] = v > worst[k] ? v : worst[k];
        }
        if (any)
            leader = l;
    }
    const Ms *zeroRow = data.lapRow(0);
    const Ms *firstRow = data.lapRow(1);
    for (int k = 1; k < n; ++k) {
        KartStats &s = m_stats[k];
        s.validLaps = valid[k];
        s.runTime = run[k];
        // The zero pass value (lap 0) counts in the total time but not in the run time or the lap
        // count.
        s.totalTime = zeroRow[k] + run[k];
        // The autostart kart is shown even before its first pass.
        s.onTrack = zeroRow[k] != 0 || k == autostartKart;
        s.hasLaps = firstRow[k] != 0;
        s.bestLap = best[k];
        s.worstLap = worst[k];
        s.lastLap = lastIndex[k] ? data.lap(lastIndex[k], k) : 0;
        // The previous lap is read at index validLaps - 1, e.g. 5 valid laps read lap 4.
        s.previousLap = s.validLaps >= 2 ? data.lap(s.validLaps - 1, k) : 0;
        // Integer division; a kart without laps gets 0 instead of dividing by zero.
        s.averageLap = s.validLaps ? s.runTime / s.validLaps : 0;
        // Every value lies in laps 1..leader, so the best of the karts is the race's best lap.
        raceBest = best[k] < raceBest ? best[k] : raceBest;
    }
    m_leaderLapCount = leader;
    m_raceBestLap = raceBest;
}

std::shared_ptr<const Standings> Standings::of(const RaceData &data, int autostartKart)
{
    struct Last {
        const RaceData *data = nullptr;
        quint64 generation = 0;
        int autostartKart = 0;
        std::shared_ptr<const Standings> standings;
    };
    thread_local Last last;
    // A new object replaces the cached one, and holders of the old shared pointer keep theirs
    // alive.
    if (!last.standings || last.data != &data || last.generation != data.generation()
        || last.autostartKart != autostartKart)
        last = { &data, data.generation(), autostartKart, std::make_shared<const Standings>(data, autostartKart) };
    return last.standings;
}

QList<int> Standings::shownKarts() const
{
    QList<int> karts;
    for (int k = 1; k <= kMaxKart; ++k)
        if (m_stats[k].onTrack)
            karts.append(k);
    return karts;
}

QString Standings::msText(Ms value, GapStyle style)
{
    return style == GapStyle::Hundredths ? TimeText::lapHundredths(value, TimeText::Zeros::Display)
                                         : TimeText::lap(value, TimeText::Zeros::Display);
}

QString Standings::lapsBehind(int laps)
{
    // Plural forms: 1 gives "kolo", 2 to 4 give "kola", and any other count, 0 and 12 included,
    // gives "kol".
    const QString word = laps == 1 ? QStringLiteral("kolo")
        : laps >= 2 && laps <= 4   ? QStringLiteral("kola")
                                   : QStringLiteral("kol");
    return QString::number(laps) + u' ' + word;
}

void Standings::assignPositions(QList<StandingRow> &rows)
{
    // Equal keys share a position, and the next different key adds one: keys A, A, B give 1, 1, 2.
    for (int i = 0; i < rows.size(); ++i)
        rows[i].position = i == 0 ? 1 : rows[i - 1].position + (rows[i].key != rows[i - 1].key ? 1 : 0);
}

QList<StandingRow> Standings::byLapsAndTime(bool withZeroPass, bool includeZeroLaps, GapStyle style) const
{
    // One entry is added per parameter set, so at most 8 orderings of this kind and 2 by best lap
    // are ever kept; a copy of the rows is returned.
    for (const Ordering &o : std::as_const(m_orderings))
        if (o.kind == 1 && o.withZeroPass == withZeroPass && o.includeZeroLaps == includeZeroLaps && o.style == style)
            return o.rows;
    m_orderings.append(
        { 1, withZeroPass, includeZeroLaps, style, buildByLapsAndTime(withZeroPass, includeZeroLaps, style) });
    return m_orderings.last().rows;
}

QList<StandingRow> Standings::byBestLap(GapStyle style) const
{
    for (const Ordering &o : std::as_const(m_orderings))
        if (o.kind == 0 && o.style == style)
            return o.rows;
    m_orderings.append({ 0, false, false, style, buildByBestLap(style) });
    return m_orderings.last().rows;
}

QList<StandingRow> Standings::buildByLapsAndTime(bool withZeroPass, bool includeZeroLaps, GapStyle style) const
{
    QList<StandingRow> rows;
    for (int k = 1; k <= kMaxKart; ++k) {
        const KartStats &s = m_stats[k];
        // Karts with neither a zero pass nor lap 1 are left out.
        if (m_data.lap(0, k) == 0 && m_data.lap(1, k) == 0)
            continue;
        StandingRow r;
        r.kart = k;
        r.laps = s.validLaps;
        r.totalTime = s.totalTime;
        r.lastLap = s.lastLap;
        r.bestLap = s.bestLap;
        // The first part is 9999 minus the lap count, zero-padded, so more laps sort first as
        // text: 12 laps give "9987", 3 laps give "9996". The total time key breaks ties.
        r.key = QString::number(9999 - s.validLaps).rightJustified(4, QLatin1Char('0')) + u':'
            + TimeText::sortKeyTotal(s.totalTime);
        rows.append(r);
    }
    // The autostart kart without a pass gets the key of a 0-lap kart; the stable sort keeps it
    // behind karts with the same key added before it.
    if (withZeroPass && m_autostartKart > 0 && m_data.lap(0, m_autostartKart) == 0
        && m_data.lap(1, m_autostartKart) == 0) {
        StandingRow r;
        r.kart = m_autostartKart;
        r.key = QStringLiteral("9999:00:00.000");
        rows.append(r);
    }
    std::stable_sort(
        rows.begin(), rows.end(), [](const StandingRow &a, const StandingRow &b) { return a.key < b.key; });
    assignPositions(rows);
    if (!rows.isEmpty()) {
        // Gaps are taken against the first row. A kart on the leader's lap gets the time
        // difference, and the leader itself gets a blank. A leader with 20 laps against a kart
        // with 18 gives "2 kola".
        const int leaderLaps = rows.first().laps;
        const Ms leaderTotal = rows.first().totalTime;
        for (StandingRow &r : rows) {
            if (r.laps == leaderLaps) {
                const Ms d = r.totalTime - leaderTotal;
                r.gap = d != 0 ? u'+' + msText(d, style) : QStringLiteral(" ");
            } else {
                r.gap = lapsBehind(leaderLaps - r.laps);
            }
        }
    }
    // Zero-lap rows are removed only after positions and gaps are set.
    if (!includeZeroLaps)
        rows.removeIf([](const StandingRow &r) { return r.laps == 0; });
    return rows;
}

QList<StandingRow> Standings::buildByBestLap(GapStyle style) const
{
    QList<StandingRow> rows;
    for (int k = 1; k <= kMaxKart; ++k) {
        const KartStats &s = m_stats[k];
        if (!s.hasLaps)
            continue;
        StandingRow r;
        r.kart = k;
        r.laps = s.validLaps;
        r.totalTime = s.totalTime;
        r.lastLap = s.lastLap;
        r.bestLap = s.bestLap;
        // The best lap's text is the sort key, compared as text.
        r.key = TimeText::lap(s.bestLap);
        rows.append(r);
    }
    std::stable_sort(
        rows.begin(), rows.end(), [](const StandingRow &a, const StandingRow &b) { return a.key < b.key; });
    assignPositions(rows);
    for (StandingRow &r : rows) {
        const Ms d = r.bestLap - m_raceBestLap;
        // The kart holding the race's best lap gets "-".
        r.gap = d != 0 ? u'+' + msText(d, style) : QStringLiteral("-");
    }
    return rows;
}

QString Standings::lapChange(int kart, GapStyle style) const
{
    const KartStats &s = m_stats[kart];
    if (s.validLaps < 2)
        return QString();
    // Equal laps fall here and give "-" with a zero time.
    if (s.lastLap <= s.previousLap)
        return u'-' + msText(s.previousLap - s.lastLap, style);
    return u'+' + msText(s.lastLap - s.previousLap, style);
}

QString Standings::changeAgainst(int kart, int kartAbove, GapStyle style) const
{
    const KartStats &s = m_stats[kart];
    const KartStats &a = m_stats[kartAbove];
    // Empty unless both karts have lap 1; equal last laps give the zero time without a sign.
    if (!s.hasLaps || !a.hasLaps)
        return QString();
    if (s.lastLap < a.lastLap)
        return u'-' + msText(a.lastLap - s.lastLap, style);
    if (s.lastLap > a.lastLap)
        return u'+' + msText(s.lastLap - a.lastLap, style);
    return msText(0, style);
}
