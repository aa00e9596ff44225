/*
 * Runs the SQL of the driver definitions against the quoted table name from table(). Every
 * statement goes through StoreDatabase exec or scalar with positional parameters, and the day is
 * turned into its stored text by SqlValues::date. A database error comes back as -1, false or *ok
 * false, with its text in *error. setDefinition updates the first row of a (day, race, kart) that
 * findDefinition finds and otherwise inserts one. swapDefinitions moves one race under
 * kParkingRace inside a transaction, so its three renumbering updates either all land or none do.
 */
#include "definitions/definitionstore.h"

#include "race/racedata.h"
#include "store/sqlvalues.h"
#include "store/storedatabase.h"
#include "store/tablenames.h"

#include <QSqlQuery>

using namespace lapora;

namespace {

QString table()
{
    return TableNames::quoted(TableNames::definitions());
}

} // namespace

DefinitionStore::DefinitionStore(StoreDatabase &db)
    : m_db(db)
{
}

bool DefinitionStore::deleteRaceDefinitions(int race, DateTimeMs date, QString *error)
{
    return m_db.exec(QStringLiteral("DELETE FROM ") + table() + QStringLiteral(" WHERE Datum = ? AND Posloupnost = ?"),
        { SqlValues::date(date), race }, error);
}

bool DefinitionStore::deleteDefinition(int race, int kart, DateTimeMs date, QString *error)
{
    return m_db.exec(
        QStringLiteral("DELETE FROM ") + table() + QStringLiteral(" WHERE Datum = ? AND Posloupnost = ? AND Kara = ?"),
        { SqlValues::date(date), race, kart }, error);
}

bool DefinitionStore::deleteDefinitionRow(qint64 counter, QString *error)
{
    return m_db.exec(
        QStringLiteral("DELETE FROM ") + table() + QStringLiteral(" WHERE Pocitadlo = ?"), { counter }, error);
}

int DefinitionStore::countDefinitions(int race, DateTimeMs date, QString *error)
{
    bool ok = false;
    const QVariant count = m_db.scalar(
        QStringLiteral("SELECT COUNT(*) FROM ") + table() + QStringLiteral(" WHERE Datum = ? AND Posloupnost = ?"),
        { SqlValues::date(date), race }, &ok, error);
    // -1 keeps a failed query apart from a race that simply has no definitions (0).
    return ok ? count.toInt() : -1;
}

// *names is first filled with kMaxKart empty strings, so index kart-1 always exists and an early
// return leaves every slot empty.
bool DefinitionStore::loadDefinedNames(int race, DateTimeMs date, QStringList *names, QString *error)
{
    *names = QStringList(RaceData::kMaxKart);
    QSqlQuery q;
    if (!m_db.exec(QStringLiteral("SELECT Kara, Jmeno FROM ") + table()
                + QStringLiteral(" WHERE Datum = ? AND Posloupnost = ? ORDER BY Pocitadlo"),
            { SqlValues::date(date), race }, error, &q))
        return false;
    // Rows arrive in Pocitadlo order, so when a kart has several rows the last one read wins. For
    // example, Pocitadlo 5 "A" and 9 "B" for kart 3 leave "B" at index 2.
    while (q.next()) {
        const int kart = q.value(0).toInt();
        if (kart >= 1 && kart <= RaceData::kMaxKart)
            (*names)[kart - 1] = q.value(1).toString();
    }
    return true;
}

qint64 DefinitionStore::findDefinition(int race, int kart, DateTimeMs date, QString *error)
{
    bool ok = false;
    const QVariant counter = m_db.scalar(QStringLiteral("SELECT Pocitadlo FROM ") + table()
            + QStringLiteral(" WHERE Datum = ? AND Posloupnost = ? AND Kara = ? ORDER BY Pocitadlo LIMIT 1"),
        { SqlValues::date(date), race, kart }, &ok, error);
    if (!ok)
        return -1;
    // The query ran but found no row: 0 then stands for "no definition", kept apart from the -1 of
    // a failed query.
    return counter.isValid() ? counter.toLongLong() : 0;
}

QString DefinitionStore::definedName(int race, int kart, DateTimeMs date, bool *ok, QString *error)
{
    bool ran = false;
    const QVariant name = m_db.scalar(QStringLiteral("SELECT Jmeno FROM ") + table()
            + QStringLiteral(" WHERE Datum = ? AND Posloupnost = ? AND Kara = ? ORDER BY Pocitadlo LIMIT 1"),
        { SqlValues::date(date), race, kart }, &ran, error);
    // ok is optional. A name is returned only when the query ran and found a row; otherwise the
    // result is an empty string.
    if (ok)
        *ok = ran;
    return ran && name.isValid() ? name.toString() : QString();
}

bool DefinitionStore::setDefinition(int race, int kart, const QString &name, int address, const QString &country,
    const QString &active, const QString &used, const QString &note, DateTimeMs date, QString *error)
{
    // A failed lookup stops before any write, and *error already holds the lookup's error text.
    const qint64 existing = findDefinition(race, kart, date, error);
    if (existing < 0)
        return false;
    const QString day = SqlValues::date(date);
    // Every column is rewritten, the key columns with their unchanged values included. Only the
    // first matching row changes; any later rows of the same kart stay as they are.
    if (existing != 0)
        return m_db.exec(QStringLiteral("UPDATE ") + table()
                + QStringLiteral(" SET Datum = ?, Posloupnost = ?, Kara = ?, Jmeno = ?, Adresa = ?, Country = ?, "
                                 "Aktivni = ?, Pouzita = ?, Poznamka = ? WHERE Pocitadlo = ?"),
            { day, race, kart, name, address, country, active, used, note, existing }, error);
    return m_db.exec(QStringLiteral("INSERT INTO ") + table()
            + QStringLiteral(" (Datum, Posloupnost, Kara, Jmeno, Adresa, Country, Aktivni, Pouzita, Poznamka) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        { day, race, kart, name, address, country, active, used, note }, error);
}

bool DefinitionStore::setDefinition(int race, int kart, const QString &name, DateTimeMs date, QString *error)
{
    // Fixed values: address 0, empty country and note, Aktivni yes, Pouzita no.
    return setDefinition(
        race, kart, name, 0, QString(), SqlValues::yesNo(true), SqlValues::yesNo(false), QString(), date, error);
}

bool DefinitionStore::swapDefinitions(int race, int other, DateTimeMs date, QString *error)
{
    // The definitions of `other` wait under the parking number while those of `race` take its
    // number. One transaction: a failure half-way would otherwise leave definitions parked
    // under a number no window shows.
    const int count = countDefinitions(other, date, error);
    // The count of `other` decides below whether any parking is needed.
    if (count < 0)
        return false;
    if (!m_db.transaction(error))
        return false;
    const QString day = SqlValues::date(date);
    const QString move = QStringLiteral("UPDATE ") + table()
        + QStringLiteral(" SET Posloupnost = ? WHERE Datum = ? AND Posloupnost = ?");
    // With rows in both races, for example 4 and 5, the updates run 5→999999, then 4→5, then
    // 999999→4. When race 5 is empty only the middle update runs, so race 4's rows become race 5
    // and race 4 ends up empty.
    const bool ok = (count == 0 || m_db.exec(move, { kParkingRace, day, other }, error))
        && m_db.exec(move, { other, day, race }, error)
        && (count == 0 || m_db.exec(move, { race, day, kParkingRace }, error));
    // The failing exec has already written its error into *error.
    if (!ok) {
        m_db.rollback();
        return false;
    }
    // The commit can fail as well; its result and error are passed on.
    return m_db.commit(error);
}

bool DefinitionStore::loadRows(int race, DateTimeMs date, QList<DefinitionRow> *rows, QString *error)
{
    // Cleared first, so a failed query leaves *rows empty.
    rows->clear();
    QSqlQuery q;
    // Sorted by kart, then by Pocitadlo, which is the order the grid shows.
    if (!m_db.exec(QStringLiteral("SELECT Pocitadlo, Kara, Jmeno, Country FROM ") + table()
                + QStringLiteral(" WHERE Datum = ? AND Posloupnost = ? ORDER BY Kara, Pocitadlo"),
            { SqlValues::date(date), race }, error, &q))
        return false;
    // The fields follow DefinitionRow's order: counter, kart, name, country.
    while (q.next())
        rows->append({ q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString() });
    return true;
}
