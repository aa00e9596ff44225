/*
 * Builds the rows of the large-type window of the last passes. slots() walks the received passes
 * from the newest back and turns up to ten of them into kart and time slots. build() puts the
 * header and margin rows first, then the first S_udaju4 slots in the order the settings ask.
 * test() fills the same layout with numbered sample rows. Lap times come from RaceData through
 * lapText, which shows "--.--" for a lap number that is out of range or has no recorded time.
 */
#include "monitors/monitor4rows.h"

#include "common/timetext.h"
#include "monitors/monitorsettings.h"
#include "race/racedata.h"

#include <QHash>

namespace {

using lapora::Ms;
namespace TimeText = lapora::TimeText;

const QString kNoLap = QStringLiteral("--.--");

QString timeText(Ms value, int format)
{
    return format == 0 ? TimeText::lapHundredths(value, TimeText::Zeros::Display)
                       : TimeText::lap(value, TimeText::Zeros::Display);
}

// The time of lap `lap` of the kart, or "--.--" when there is no such lap (the zero pass).
QString lapText(const RaceData &data, int kart, int lap, int format)
{
    // Lap numbers below 1 cover the zero pass, so they never reach data.lap().
    if (lap < 1 || !RaceData::validLap(lap) || !RaceData::validKart(kart))
        return kNoLap;
    const Ms value = data.lap(lap, kart);
    return value != 0 ? timeText(value, format) : kNoLap;
}

QList<MonitorCell> row(const QString &kart, const QString &time)
{
    QList<MonitorCell> r(Monitor4Rows::kColumns);
    // Only columns 1 and 2 carry text; column 0 stays an empty sliver.
    r[1].text = kart;
    r[1].align = Qt::AlignCenter;
    r[2].text = time;
    r[2].align = Qt::AlignLeft | Qt::AlignVCenter;
    return r;
}

QList<QList<MonitorCell>> headerAndMargin(const WindowMonitor4Settings &s)
{
    QList<QList<MonitorCell>> rows;
    if (s.Ch_popis4) {
        QList<MonitorCell> h = row(QStringLiteral("Kára"), QStringLiteral("Čas"));
        for (MonitorCell &c : h) {
            c.color = s.col_head4;
            // Unlike monitor 2, the header size is always applied here.
            c.size = s.S_popis4_size;
        }
        rows << h;
    }
    // S_okraj4 empty rows; zero or a negative value gives none.
    for (int i = 0; i < s.S_okraj4; ++i)
        rows << row({}, {});
    return rows;
}

} // namespace

namespace Monitor4Rows {

QList<Slot> slots(const QList<int> &passes, const RaceData &data, int mode, int format)
{
    QList<Slot> out;
    QHash<int, int> seen; // kart -> its entries met so far, newest first
    if (mode == 0) {
        // Each earlier pass of the same kart steps one lap back. For passes [5, 7, 5] with kart 5
        // at 4 valid laps, the newest 5 shows lap 4, then 7 shows its last lap, then 5 shows lap
        // 3.
        for (qsizetype i = passes.size() - 1; i >= 0 && out.size() < kSlots; --i) {
            const int kart = passes[i];
            const int newer = seen.value(kart);
            seen[kart] = newer + 1;
            // An invalid kart gets 0 laps, so lapText gets a lap number of 0 or less and shows
            // "--.--".
            const int laps = RaceData::validKart(kart) ? data.validLapCount(kart) : 0;
            out << Slot { kart, lapText(data, kart, laps - newer, format) };
        }
        return out;
    }
    QHash<int, int> count;
    // Mode 1 uses a kart's pass count minus one as its lap number, so a kart with three passes
    // shows lap 2.
    for (int kart : passes)
        ++count[kart];
    for (qsizetype i = passes.size() - 1; i >= 0 && out.size() < kSlots; --i) {
        const int kart = passes[i];
        // Only the newest pass of each kart makes a slot.
        if (seen.contains(kart))
            continue;
        seen.insert(kart, 1);
        out << Slot { kart, lapText(data, kart, count.value(kart) - 1, format) };
    }
    return out;
}

QList<QList<MonitorCell>> build(const WindowMonitor4Settings &s, const QList<int> &passes, const RaceData &data)
{
    QList<QList<MonitorCell>> rows = headerAndMargin(s);
    if (passes.isEmpty())
        return rows;
    const QList<Slot> all = slots(passes, data, s.R_zpusob4, s.R_typ_milisekundy4);
    const qsizetype n = qMin<qsizetype>(all.size(), s.S_udaju4);
    for (qsizetype i = 0; i < n; ++i) {
        // R_poradi4 0 keeps newest first; any other value reverses the first n slots. With n = 3
        // the indices run 2, 1, 0.
        const Slot &slot = all[s.R_poradi4 == 0 ? i : n - 1 - i];
        rows << row(QString::number(slot.kart), slot.time);
    }
    return rows;
}

QList<QList<MonitorCell>> test(const WindowMonitor4Settings &s)
{
    QList<QList<MonitorCell>> rows = headerAndMargin(s);
    const QString sample = s.R_typ_milisekundy4 == 0 ? QStringLiteral("88:88") : QStringLiteral("88:888");
    for (int i = 1; i <= s.S_udaju4; ++i)
        rows << row(QString::number(i), sample);
    return rows;
}

} // namespace Monitor4Rows
