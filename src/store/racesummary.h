#pragma once

#include <QString>

class StoreDatabase;

// One row per stored race, for the driver search over months: the table souhrn of the archive
// (Cislo, Tabulka: its month table, Posloupnost, Datum, Start, Konec, Ulozeno, Jezdci, and
// Hledani: the names folded as SearchText folds them). A month table holds some 30 000 lap rows
// of 99 times; its races' names are 1 800 short rows here. The store keeps a race's row in the
// transaction that stores or renames it; the months stored before the table existed are filled
// at their first search (souhrn_mesice names the months that are complete). The month tables
// keep their layout.
namespace RaceSummary {

inline QString tableName()
{
    return QStringLiteral("souhrn");
}

// Writes the race's row from its first row in the month table (inside the caller's transaction).
bool update(StoreDatabase &db, const QString &monthTable, const QString &raceId, QString *error = nullptr);
// Fills the month's rows once, for the races stored before the summary was kept.
bool ensureMonth(StoreDatabase &db, const QString &monthTable, QString *error = nullptr);

} // namespace RaceSummary
