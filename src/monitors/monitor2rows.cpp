/*
 * Builds the cell rows of the running-standings window from the race data. header() makes the
 * titled first row, and build() starts from it and appends one row per standings entry, taken from
 * a Standings object computed for the data and the autostart kart. Sort mode 0 orders by best lap
 * with the gap to the race's best lap, optionally followed by rows for karts that passed but have
 * no first lap. Any other mode orders by laps and time and shows the standings' own gap text.
 */
#include "monitors/monitor2rows.h"

#include "common/fieldtext.h"
#include "common/timetext.h"
#include "monitors/monitorsettings.h"
#include "race/racedata.h"
#include "race/racestate.h"
#include "race/standings.h"

namespace {

using lapora::Ms;
namespace TimeText = lapora::TimeText;

constexpr Qt::Alignment kCentre = Qt::AlignCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Alignment of columns 0..9.
constexpr Qt::Alignment kAlign[Monitor2Rows::kColumns]
    = { kLeft, kCentre, kCentre, kLeft, kCentre, kRight, kRight, kRight, kRight, kLeft };

// Format 0 gives hundredths and any other value gives thousandths.
QString timeText(Ms value, int format)
{
    return format == 0 ? TimeText::lapHundredths(value, TimeText::Zeros::Display)
                       : TimeText::lap(value, TimeText::Zeros::Display);
}

QList<MonitorCell> row(const QStringList &texts)
{
    QList<MonitorCell> r(Monitor2Rows::kColumns);
    for (int c = 0; c < Monitor2Rows::kColumns; ++c) {
        r[c].align = kAlign[c];
        // Column 0 is never filled: texts[0] lands in column 1. With seven texts, columns 8 and 9
        // stay empty.
        if (c >= 1 && c - 1 < texts.size())
            r[c].text = texts[c - 1];
    }
    return r;
}

QString name(const WindowMonitor2Settings &s, const RaceData &data, int kart)
{
    // With the name column switched off, every row gets an empty name, and header() blanks its
    // title too.
    if (!s.ch_jezdec2)
        return {};
    return lapora::cutToLength(data.DriverName[size_t(kart)], s.ed_jezdec2_delka);
}

} // namespace

namespace Monitor2Rows {

QList<QList<MonitorCell>> header(const WindowMonitor2Settings &s)
{
    QList<MonitorCell> h
        = row({ QStringLiteral("Pořadí"), QStringLiteral("Kára"), s.ch_jezdec2 ? QStringLiteral("Jméno") : QString(),
            QStringLiteral("Kola"), QStringLiteral("Poslední"), QStringLiteral("Nejlepší"), QStringLiteral("Ztráta") });
    for (MonitorCell &c : h) {
        c.color = s.col_head2;
        // The size is overridden only when ch_popisky2_velikost is unset; otherwise the cell keeps
        // its default size.
        if (!s.ch_popisky2_velikost)
            c.size = s.S_popis2_size;
    }
    return { h };
}

QList<QList<MonitorCell>> build(const WindowMonitor2Settings &s, const RaceState &race, const RaceData &data)
{
    QList<QList<MonitorCell>> rows = header(s);
    // Holding the shared pointer keeps the Standings alive while the reference st is used.
    const std::shared_ptr<const Standings> shared = Standings::of(data, race.AutostartKart);
    const Standings &st = *shared;
    const int format = s.R_typ_milisekundy2;
    const GapStyle style = format == 0 ? GapStyle::Hundredths : GapStyle::Thousandths;
    const auto num = [](int n) { return QString::number(n); };

    if (s.R_typ_sort2 == 0) {
        const Ms raceBest = st.raceBestLap();
        for (const StandingRow &r : st.byBestLap(style)) {
            // A best lap of 31.20 s against a race best of 30.85 s gives "+0.35". The holder of
            // the race best gets "-".
            const Ms gap = r.bestLap - raceBest;
            rows << row({ num(r.position), num(r.kart), name(s, data, r.kart), num(r.laps), timeText(r.lastLap, format),
                timeText(r.bestLap, format), gap != 0 ? u'+' + timeText(gap, format) : QStringLiteral("-") });
        }
        if (s.ch_nulprujezd2) {
            for (int k = 1; k <= RaceData::kMaxKart; ++k) {
                // Skips karts that already have a first lap, since they are listed above, and
                // karts with no pass. The autostart kart is listed even without a pass.
                if (data.lap(1, k) != 0 || (data.PassCount[size_t(k)] < 1 && k != race.AutostartKart))
                    continue;
                rows << row(
                    { QStringLiteral("-"), num(k), name(s, data, k), QStringLiteral("0"), QStringLiteral("--.--") });
            }
        }
    } else {
        const bool zero = s.ch_nulprujezd2;
        // The same setting is passed as both flags. A kart with no laps gets blank lap-time cells.
        for (const StandingRow &r : st.byLapsAndTime(zero, zero, style)) {
            rows << row({ num(r.position), num(r.kart), name(s, data, r.kart), num(r.laps),
                r.laps > 0 ? timeText(r.lastLap, format) : QString(),
                r.laps > 0 ? timeText(r.bestLap, format) : QString(), r.gap });
        }
    }
    return rows;
}

} // namespace Monitor2Rows
