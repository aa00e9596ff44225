/*
 * Keeps one track's ten fastest laps and merges a finished race into them. Each lap, stored or
 * new, becomes a fixed-width text "mm:ss.zzz_kk", so a plain string sort ranks by time, then kart.
 * mergeTop10 tags stored entries with "#" and their old slot and race laps with "#00", sorts,
 * keeps the first ten and parses them back into slots. tableText prints any list of slots as a
 * fixed-width table.
 */
#include "race/top10.h"

#include "common/timetext.h"
#include "race/racedata.h"

#include <QDate>

#include <algorithm>

using namespace lapora;

namespace {

// "mm:ss.zzz_kk" → time and kart; the texts are made by Top10::entryText, so the shape is fixed.
void parseEntry(const QString &text, Ms *time, int *kart)
{
    // Fixed offsets: minutes at 0–1, seconds at 3–4, milliseconds at 6–8, kart at 10–11.
    // "01:23.456_07#03" gives 1 min 23.456 s and kart 7, and the "#03" tag is not read here.
    const int minutes = text.mid(0, 2).toInt();
    const int seconds = text.mid(3, 2).toInt();
    const int ms = text.mid(6, 3).toInt();
    *time = hms(0, minutes, seconds, ms);
    *kart = text.mid(10, 2).toInt();
}

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

Top10Slot Top10Slot::empty(int rank)
{
    Top10Slot s;
    s.Poradi = rank;
    return s;
}

Top10::Top10()
{
    clear();
}

QList<Top10Slot> Top10::list() const
{
    return QList<Top10Slot>(m_slots.begin(), m_slots.end());
}

void Top10::clear()
{
    // Each slot gets its rank 1..10 even when empty, so an unfilled table still lists ten ranks.
    for (int n = 1; n <= kSlots; ++n)
        slot(n) = Top10Slot::empty(n);
}

void Top10::fill(const QList<Top10Slot> &rows)
{
    // Slots past the last row stay empty but ranked, and the rows keep their own Poradi.
    clear();
    for (int i = 0; i < rows.size() && i < kSlots; ++i)
        m_slots[size_t(i)] = rows.at(i);
}

bool Top10::hasActive() const
{
    return std::any_of(m_slots.begin(), m_slots.end(), [](const Top10Slot &s) { return s.isActive(); });
}

QString Top10::entryText(Ms time, int kart)
{
    return TimeText::lap(time, TimeText::Zeros::Keyed) + QLatin1Char('_') + twoDigits(kart);
}

QStringList Top10::raceTop10Candidates(const RaceData &data, Ms limit)
{
    QStringList texts;
    const int laps = data.leaderLapCount();
    for (int kart = 1; kart <= RaceData::kMaxKart; ++kart) {
        for (int lap = 1; lap <= laps; ++lap) {
            const Ms time = data.lap(lap, kart);
            // A time of 0 is a lap not driven. Laps past the leader's lap count are not looked at,
            // and one kart may take several places.
            if (time != 0 && time >= limit)
                texts.append(entryText(time, kart));
        }
    }
    // Character by character: the texts have one shape, so this orders by time, then kart.
    std::sort(texts.begin(), texts.end());
    // After the ascending sort, cutting to ten keeps the ten fastest.
    if (texts.size() > kSlots)
        texts.resize(kSlots);
    return texts;
}

bool Top10::mergeTop10(const QString &track, int days, Ms limit, const RaceData &data, int raceNumber, DateTimeMs now)
{
    const QStringList candidates = raceTop10Candidates(data, limit);
    // The copy is needed because clear() below overwrites m_slots while stored entries are still
    // rebuilt from their old slot.
    const std::array<Top10Slot, kSlots> old = m_slots;
    // If old entries are active but all drop out below and there are no candidates, the slots end
    // empty and true is returned.
    if (candidates.isEmpty() && !hasActive())
        return false;

    // days = 30 gives now minus 30 × kMsPerDay; an entry dated exactly at the cutoff stays.
    const DateTimeMs cutoff = now - Ms(days) * kMsPerDay;
    QStringList list;
    for (int n = 1; n <= kSlots; ++n) {
        const Top10Slot &s = old[size_t(n - 1)];
        if (s.isActive() && s.Cas >= limit && s.Datum >= cutoff)
            list.append(entryText(s.Cas, s.Kara) + QLatin1Char('#') + twoDigits(n));
    }
    for (const QString &c : candidates)
        list.append(c + QStringLiteral("#00"));
    // "#00" sorts before "#01".."#10": a new entry ranks before an old one of the same kart and time.
    std::sort(list.begin(), list.end());

    clear();
    const int k = std::min<int>(int(list.size()), kSlots);
    for (int j = 1; j <= k; ++j) {
        const QString &text = list.at(j - 1);
        Top10Slot &s = slot(j);
        parseEntry(text, &s.Cas, &s.Kara);
        s.Poradi = j;
        s.Adresa = 0;
        const int source = text.mid(13, 2).toInt();
        if (source == 0) {
            s.Trat = track;
            s.Datum = now;
            s.Aktivni = QStringLiteral("Ano");
            s.Posloupnost = raceNumber;
            const QString name = data.DriverName[size_t(s.Kara)];
            // A name that is only the kart's number is stored as none, and Pocitadlo stays 0 from
            // clear().
            s.Jmeno = name == QString::number(s.Kara) ? QString() : name;
        } else {
            const Top10Slot &was = old[size_t(source - 1)];
            // Time, kart and the new rank come from the text. Everything else is the stored
            // entry's, its row counter included.
            s.Pocitadlo = was.Pocitadlo;
            s.Trat = was.Trat;
            s.Datum = was.Datum;
            s.Aktivni = was.Aktivni;
            s.Posloupnost = was.Posloupnost;
            s.Jmeno = was.Jmeno;
        }
    }
    return true;
}

int Top10::ageInDays(DateTimeMs datum, DateTimeMs now)
{
    // Integer division truncates: 1.9 days count as 1.
    return int((now - datum) / kMsPerDay);
}

QString Top10::tableText(const QString &track, Ms limit, const QList<Top10Slot> &rows, DateTimeMs now)
{
    const QString rule(94, QLatin1Char('-'));
    QStringList lines;
    lines << QStringLiteral("Top 10 Tabulka pro trať: ") + track << QString()
          << QStringLiteral("Nastavená spodní mez rekordu: ")
            + TimeText::minutesSeconds(limit, TimeText::Zeros::Display) + QStringLiteral(".000")
          << QString()
          << QStringLiteral(
                 "Pořadí                Jméno Kára       Čas      Datum Závod Stáří(dny) Čas nad nastavenou mezí")
          << rule;
    for (const Top10Slot &r : rows) {
        // Widths: rank 6, name 20, kart 3, time 9, race 5, age 9, then "Ano" or "Ne" in 24 for a
        // time at or above the limit.
        const QString line = QString::number(r.Poradi).rightJustified(6) + QLatin1Char(' ') + r.Jmeno.rightJustified(20)
            + QLatin1Char(' ') + QString::number(r.Kara).rightJustified(3) + QStringLiteral("  ")
            + TimeText::lap(r.Cas, TimeText::Zeros::Display).rightJustified(9) + QLatin1Char(' ')
            + toQDate(r.Datum).toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ')
            + QString::number(r.Posloupnost).rightJustified(5) + QStringLiteral("  ")
            + QString::number(ageInDays(r.Datum, now)).rightJustified(9)
            + (r.Cas >= limit ? QStringLiteral("Ano") : QStringLiteral("Ne")).rightJustified(24);
        lines << line;
    }
    lines << rule;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
