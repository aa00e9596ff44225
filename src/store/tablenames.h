#pragma once

#include "common/timevalue.h"

#include <QString>

// Names of the tables. Every name that reaches SQL text is built here from the program's own
// parts and checked by isSafe(); a name typed by a person (a race number looked up by the
// operator) only ever selects one of these shapes and is refused when it does not fit.
namespace TableNames {

// "data" + two-digit year + two-digit month of the date.
QString monthTableName(lapora::DateTimeMs date);
// The month table of the calendar month after the date's month.
QString nextMonthTableName(lapora::DateTimeMs date);
// "PIT" + month table name.
QString pitTableName(const QString &monthTable);
// Backup tables of one race: "R" + RaceId, "RPIT" + RaceId.
QString passBackupTableName(const QString &raceId);
QString pitBackupTableName(const QString &raceId);

inline QString backupIndex()
{
    return QStringLiteral("aktivni");
}
inline QString top10()
{
    return QStringLiteral("top10");
}
inline QString definitions()
{
    return QStringLiteral("definice");
}
inline QString templates()
{
    return QStringLiteral("predlohy");
}

// The month table of a typed or stored race number (the month the race started in): a
// nine-character text (a number typed without the leading zero of the year) gives "data0" + its
// first three characters ("data1" + its first three when it starts with "1"); any other text
// "data" + its first four characters. A race is stored in the month current when it ends, so one
// that ran past midnight on a month's last day is in the following month's table
// (RaceArchive::monthTableHolding looks in both).
QString monthTableOfRace(const QString &raceNumberText);
// The month table after a month table ("data2612" gives "data2701"); empty for a name that is
// not a month table.
QString followingMonthTable(const QString &monthTable);

// A race id as the program builds it: ten digits yymmddhhnn.
bool isRaceId(const QString &raceId);
// Whether the name can be put into SQL text: an ASCII letter followed by ASCII letters, digits
// or '_', at most 64 characters.
bool isSafe(const QString &name);
// A month race table name: "data" + four digits (letter case ignored).
bool isMonthTable(const QString &name);
// The name in double quotes, for SQL text. Only for names that passed isSafe().
QString quoted(const QString &name);

// Upper case as table and file names compare: a-z and the Czech letters š ť ž ľ á č é ě í ď ň ó
// ř ů ú ý become upper case; every other character stays.
QString upper(const QString &name);
bool sameName(const QString &a, const QString &b);

} // namespace TableNames
