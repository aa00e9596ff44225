#pragma once

#include "common/timevalue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class RaceData;

// One entry of a track's TOP 10: a row of the top10 table, in the table's field order.
struct Top10Slot {
    int Pocitadlo = 0; // row counter of a row read from the table; 0 for an entry made in memory
    QString Trat;
    lapora::DateTimeMs Datum = 0;
    QString Aktivni = QStringLiteral("Ne");
    int Poradi = 0;
    int Posloupnost = 0;
    int Adresa = 0;
    int Kara = 0;
    lapora::Ms Cas = 0;
    QString Jmeno;

    bool isActive() const { return Aktivni == QStringLiteral("Ano"); }
    // The empty slot of that rank: no track, no name, "Ne", zeros.
    static Top10Slot empty(int rank);
    bool operator==(const Top10Slot &) const = default;
};

// The ten TOP 10 slots of one track, held between loading, merging with a finished race and
// storing, and read by the results board. The rules of the merge live here; the table access
// is Top10Store's.
class Top10
{
public:
    static constexpr int kSlots = 10;

    Top10();

    // Slot n, 1..10.
    const Top10Slot &slot(int n) const { return m_slots[size_t(n - 1)]; }
    Top10Slot &slot(int n) { return m_slots[size_t(n - 1)]; }
    QList<Top10Slot> list() const;

    // Every slot empty.
    void clear();
    // Empties the slots, then fills slots 1.. in order from the rows (at most ten are taken).
    void fill(const QList<Top10Slot> &rows);
    // At least one slot holds an active entry.
    bool hasActive() const;

    // The merge text of a lap: "mm:ss.zzz" (minutes of the hour) + "_" + the kart as two digits.
    static QString entryText(lapora::Ms time, int kart);
    // The race's best laps as merge texts, ascending, at most ten: every lap 1..leader's lap count
    // of every kart whose time is not 0 and not below the limit.
    static QStringList raceTop10Candidates(const RaceData &data, lapora::Ms limit);

    // Merges the finished race into the slots. Old entries older than `days` days before now or
    // below the limit drop out; the ten fastest of the rest and of the race's laps remain, ranked
    // by time, then kart, a new entry before an old one of the same kart and time. Returns false
    // when there was nothing to merge (no race candidates and no old entries): the slots stay.
    bool mergeTop10(
        const QString &track, int days, lapora::Ms limit, const RaceData &data, int raceNumber, lapora::DateTimeMs now);

    // Whole days from the entry's date to now.
    static int ageInDays(lapora::DateTimeMs datum, lapora::DateTimeMs now);

    // The text file of the TOP 10 page's "Tisk Tabulky": heading, limit, column heads and one line
    // per row; `limit` decides the last column (time at or above the limit).
    static QString tableText(
        const QString &track, lapora::Ms limit, const QList<Top10Slot> &rows, lapora::DateTimeMs now);

private:
    std::array<Top10Slot, kSlots> m_slots;
};
