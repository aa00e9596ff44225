#pragma once

#include "common/timevalue.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class RaceArchive;

// Read-only look-ups of the stored races for the race history and the print windows. Every
// value is bound; a text searched for is a plain text (% _ ' and \ are characters like any
// other), found without regard to case and accents ("novak" finds "Novák").
namespace RaceHistory {

// " ---" and the day numbers of the month (28/29/30/31 by the Gregorian calendar).
QStringList dayList(int year, int month);
// Czech month names, January first.
QStringList monthNames();

struct RaceRow {
    QString raceId; // Cislo
    int raceNumber = 0; // Posloupnost
    lapora::DateTimeMs date = 0; // Datum
    lapora::Ms start = 0, end = 0; // Start, Konec
    lapora::DateTimeMs savedAt = 0; // Ulozeno
};

// The races of a month table (one row per race, in RaceId order), optionally only of one day
// (day 0: the whole month) and only those whose names text contains `search` (empty: all),
// compared as SearchText does.
// A missing table gives no rows and no error; *error says what failed otherwise.
QList<RaceRow> races(RaceArchive &archive, const QString &monthTable, const QDate &day = QDate(),
    const QString &search = QString(), QString *error = nullptr);
// The races of one day, in RaceId order: those of the day's month table and, on a month's last
// day, those of the following month's table that started that day (a race that ran past
// midnight is stored in the month current when it ended).
QList<RaceRow> racesOfDay(RaceArchive &archive, const QDate &day, QString *error = nullptr);
// The races of one day in the month PIT tables, looked up as racesOfDay does.
QList<RaceRow> pitRaces(RaceArchive &archive, const QDate &day, QString *error = nullptr);

struct Details {
    QString trackName;
    QString namesText; // the stored Jezdci, unchanged
    QStringList names; // 99 entries
    int namedCount = 0; // non-empty names
    struct Kart {
        int kart = 0;
        QString name;
    };
    QList<Kart> karts; // karts with any non-zero time (lap 0 included)
};
bool details(
    RaceArchive &archive, const QString &monthTable, const QString &raceId, Details *out, QString *error = nullptr);

struct FastestLap {
    lapora::Ms time = lapora::kMissingTime;
    int kart = 0;
    int lap = 0;
    bool found() const { return kart != 0; }
};
// Laps 1.. of karts 1..99; the first of equal times wins (lowest kart, then lowest lap).
FastestLap fastestLap(RaceArchive &archive, const QString &monthTable, const QString &raceId, QString *error = nullptr);
// "Nejrychlejší čas tohoto závodu: mm:ss.zzz\rměla ho kára číslo: K v L kole"; empty when none.
QString fastestLapText(const FastestLap &lap);

} // namespace RaceHistory
