/*
 * Maintains souhrn, one row per race drawn from that race's first row in a month table, plus
 * souhrn_mesice, which lists the months whose rows are complete. update rewrites one race's row
 * inside the caller's transaction. ensureMonth fills a whole month in its own transaction the
 * first time that month is asked for. Both copy the same seven columns through writeRows, which
 * adds the month table name and the folded names.
 */
#include "store/racesummary.h"

#include "common/searchtext.h"
#include "store/storedatabase.h"
#include "store/tablenames.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Every statement is IF NOT EXISTS, so calling this before each write leaves an existing archive
// unchanged.
bool ensureTables(StoreDatabase &db, QString *error)
{
    return db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS souhrn (Cislo TEXT PRIMARY KEY, Tabulka TEXT NOT NULL, "
                                  "Posloupnost INTEGER, Datum TEXT, Start TEXT, Konec TEXT, Ulozeno TEXT, "
                                  "Jezdci TEXT, Hledani TEXT)"),
               {}, error)
        && db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS souhrn_Tabulka ON souhrn (Tabulka, Cislo)"), {}, error)
        && db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS souhrn_mesice (Tabulka TEXT PRIMARY KEY)"), {}, error);
}

// Writes the rows of the races the query yields: Cislo, Posloupnost, Datum, Start, Konec,
// Ulozeno, Jezdci of each race's first row.
bool writeRows(StoreDatabase &db, const QString &monthTable, QSqlQuery &first, QString *error)
{
    QSqlQuery insert(db.database());
    if (!insert.prepare(QStringLiteral("INSERT OR REPLACE INTO souhrn (Cislo, Tabulka, Posloupnost, Datum, Start, "
                                       "Konec, Ulozeno, Jezdci, Hledani) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"))) {
        if (error)
            *error = insert.lastError().text();
        return false;
    }
    // INSERT OR REPLACE on the Cislo key means a race written again, for example after a rename,
    // replaces its row instead of failing.
    while (first.next()) {
        const QString names = first.value(6).toString();
        // The positions follow kColumns: value(0) is Cislo and value(6) is Jezdci, which is stored
        // both as it is and folded for the search.
        const QVariantList values { first.value(0), monthTable, first.value(1), first.value(2), first.value(3),
            first.value(4), first.value(5), names, lapora::SearchText::folded(names) };
        for (int i = 0; i < values.size(); ++i)
            insert.bindValue(i, values[i]);
        if (!insert.exec()) {
            if (error)
                *error = insert.lastError().text();
            return false;
        }
    }
    return true;
}

const QString kColumns = QStringLiteral("Cislo, Posloupnost, Datum, Start, Konec, Ulozeno, Jezdci");

} // namespace

namespace RaceSummary {

bool update(StoreDatabase &db, const QString &monthTable, const QString &raceId, QString *error)
{
    if (!ensureTables(db, error))
        return false;
    QSqlQuery first(db.database());
    // A race with no row in the month table yields no row here, and any earlier summary row for it
    // is left alone.
    return db.exec(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM ") + TableNames::quoted(monthTable)
                   + QStringLiteral(" WHERE Cislo = ? ORDER BY Pocitadlo LIMIT 1"),
               { raceId }, error, &first)
        && writeRows(db, monthTable, first, error);
}

bool ensureMonth(StoreDatabase &db, const QString &monthTable, QString *error)
{
    bool ok = false;
    // A month already listed returns at once, without opening a transaction.
    if (db.tableExists(QStringLiteral("souhrn_mesice"))
        && db.scalar(QStringLiteral("SELECT COUNT(*) FROM souhrn_mesice WHERE Tabulka = ?"), { monthTable }, &ok, error)
                .toInt()
            > 0)
        return true;
    if (!db.transaction(error))
        return false;
    const QString table = TableNames::quoted(monthTable);
    QSqlQuery first(db.database());
    // The subquery picks each race's lowest Pocitadlo, the same first row that update reads for a
    // single race.
    if (!ensureTables(db, error)
        || !db.exec(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM ") + table
                + QStringLiteral(" WHERE Pocitadlo IN (SELECT MIN(Pocitadlo) FROM ") + table
                + QStringLiteral(" GROUP BY Cislo)"),
            {}, error, &first)
        || !writeRows(db, monthTable, first, error)
        || !db.exec(
            QStringLiteral("INSERT OR REPLACE INTO souhrn_mesice (Tabulka) VALUES (?)"), { monthTable }, error)) {
        // Any failure undoes the partial rows and leaves the month unlisted, so the next search
        // fills it again from the start.
        db.rollback();
        return false;
    }
    return db.commit(error);
}

} // namespace RaceSummary
