/*
 * Reads and writes the top10 table through StoreDatabase, passing every value as a bound
 * parameter. The loads and the row queries share kColumns and readRows, so the column order of the
 * select must match the indexes readRows reads. Each write (save, rename, delete) runs in its own
 * transaction and rolls back on any failure, commit included. The rename and the delete also write
 * their audit entry inside that transaction, so the row change and its audit entry are stored
 * together or not at all.
 */
#include "store/top10store.h"

#include "common/clock.h"
#include "common/drivername.h"
#include "common/timetext.h"
#include "store/audittrail.h"
#include "store/sqlvalues.h"
#include "store/storedatabase.h"

#include <QSqlQuery>
#include <QVariant>

using namespace lapora;

namespace {

const QString kColumns
    = QStringLiteral("Pocitadlo, Trat, Datum, Aktivni, Poradi, Posloupnost, Adresa, Kara, Cas, Jmeno");

// Reads each result row by position in kColumns order; dates and times are stored as text and
// converted through SqlValues.
QList<Top10Slot> readRows(QSqlQuery &q)
{
    QList<Top10Slot> rows;
    while (q.next()) {
        Top10Slot s;
        s.Pocitadlo = q.value(0).toInt();
        s.Trat = q.value(1).toString();
        s.Datum = SqlValues::dateOr0(q.value(2).toString());
        s.Aktivni = q.value(3).toString();
        s.Poradi = q.value(4).toInt();
        s.Posloupnost = q.value(5).toInt();
        s.Adresa = q.value(6).toInt();
        s.Kara = q.value(7).toInt();
        s.Cas = SqlValues::timeOr0(q.value(8).toString());
        s.Jmeno = q.value(9).toString();
        rows.append(s);
    }
    return rows;
}

// Pocitadlo is left out, so the database assigns a new counter on each insert. The name is stored
// in the same DriverName::forStoring form that setTop10Name writes.
QVariantList insertValues(const Top10Slot &s, int rank)
{
    return { s.Trat, SqlValues::date(s.Datum), s.Aktivni, rank, s.Posloupnost, s.Adresa, s.Kara, SqlValues::time(s.Cas),
        DriverName::forStoring(s.Jmeno) };
}

const QString kInsert = QStringLiteral("insert into top10 (Trat, Datum, Aktivni, Poradi, Posloupnost, Adresa, Kara, "
                                       "Cas, Jmeno) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");

} // namespace

Top10Store::Top10Store(StoreDatabase &db)
    : m_db(db)
{
}

bool Top10Store::loadTop10(const QString &track, Top10 &slots, QString *error)
{
    // The slots are emptied before the empty-track check and before the query, so every failure
    // path leaves them empty.
    slots.clear();
    if (track.isEmpty())
        return true;
    QSqlQuery q;
    // Only rows marked 'Ano', ordered by rank with the counter breaking ties, and at most ten rows
    // reach fill.
    if (!m_db.exec(QStringLiteral("select ") + kColumns
                + QStringLiteral(" from top10 where Trat = ? and Aktivni = 'Ano' order by Poradi, Pocitadlo limit 10"),
            { track }, error, &q))
        return false;
    slots.fill(readRows(q));
    return true;
}

bool Top10Store::saveTop10(const QString &track, const Top10 &slots, QString *error)
{
    if (track.isEmpty()) {
        if (error)
            *error = QStringLiteral("TOP 10 bez názvu tratě nelze uložit");
        return false;
    }
    if (!m_db.transaction(error))
        return false;
    // All of the track's rows, inactive ones included, are deleted and only the active slots are
    // inserted again, each with a fresh Pocitadlo.
    bool ok = m_db.exec(QStringLiteral("delete from top10 where Trat = ?"), { track }, error);
    // Slots are numbered 1..Top10::kSlots; the loop stops at the first failed statement and keeps
    // ok false for the rollback below.
    for (int n = 1; ok && n <= Top10::kSlots; ++n) {
        const Top10Slot &s = slots.slot(n);
        if (s.isActive())
            ok = m_db.exec(kInsert, insertValues(s, s.Poradi), error);
    }
    if (ok && m_db.commit(error))
        return true;
    m_db.rollback();
    return false;
}

std::optional<Top10Slot> Top10Store::row(int counter, QString *error)
{
    QSqlQuery q;
    if (!m_db.exec(QStringLiteral("select ") + kColumns + QStringLiteral(" from top10 where Pocitadlo = ?"),
            { counter }, error, &q))
        return std::nullopt;
    const QList<Top10Slot> rows = readRows(q);
    // A missing row counts as a failure with its own message, so the callers' transactions roll
    // back.
    if (rows.isEmpty()) {
        if (error)
            *error = QStringLiteral("Záznam TOP 10 už neexistuje");
        return std::nullopt;
    }
    return rows.first();
}

bool Top10Store::setTop10Name(const QString &name, int counter, QString *error)
{
    if (!m_db.transaction(error))
        return false;
    // The row is read inside the transaction, so the old name in the audit entry is the one the
    // update replaces.
    const std::optional<Top10Slot> before = row(counter, error);
    const QString stored = DriverName::forStoring(name);
    // When row() fails, ok is false and the && below never reaches before->.
    bool ok = before.has_value()
        && m_db.exec(QStringLiteral("update top10 set Jmeno = ? where Pocitadlo = ?"), { stored, counter }, error);
    // An unchanged name still runs the update but writes no audit entry.
    if (ok && before->Jmeno != stored)
        ok = AuditTrail::record(
            m_db.database(), auditEntry(AuditKind::top10Name, *before, before->Jmeno, stored), error);
    if (ok && m_db.commit(error))
        return true;
    m_db.rollback();
    return false;
}

AuditEntry Top10Store::auditEntry(
    const QString &kind, const Top10Slot &row, const QString &before, const QString &after)
{
    AuditEntry e;
    e.time = Clock::now();
    e.kind = kind;
    e.description = QStringLiteral("TOP 10 tratě %1, pořadí %2, čas %3, závod č. %4 ze dne %5")
                        .arg(row.Trat)
                        .arg(row.Poradi)
                        .arg(TimeText::lap(row.Cas))
                        .arg(row.Posloupnost)
                        .arg(TimeText::shortDate(row.Datum));
    e.kart = row.Kara;
    e.oldValue = before;
    e.newValue = after;
    return e;
}

bool Top10Store::deleteTop10Entry(int counter, QString *track, QString *error)
{
    if (!m_db.transaction(error))
        return false;
    const std::optional<Top10Slot> before = row(counter, error);
    if (!before) {
        m_db.rollback();
        return false;
    }
    const QString trat = before->Trat;
    if (track)
        *track = trat;
    // The audit entry keeps the deleted name, kart and lap time as its old value, with an empty
    // new value.
    bool ok = m_db.exec(QStringLiteral("delete from top10 where Pocitadlo = ?"), { counter }, error)
        && AuditTrail::record(m_db.database(),
            auditEntry(AuditKind::top10Delete, *before,
                QStringLiteral("%1 (kára %2, %3)").arg(before->Jmeno).arg(before->Kara).arg(TimeText::lap(before->Cas)),
                QString()),
            error);
    if (ok) {
        QSqlQuery q;
        // The remaining rows, inactive ones included, are renumbered in their current order: ranks
        // 1, 2, 4, 5 left after deleting rank 3 become 1, 2, 3, 4. The ids are collected first and
        // the select is finished before any update runs on the same connection.
        ok = m_db.exec(QStringLiteral("select Pocitadlo from top10 where Trat = ? order by Poradi, Pocitadlo"),
            { trat }, error, &q);
        QList<int> remaining;
        while (ok && q.next())
            remaining.append(q.value(0).toInt());
        q.finish();
        for (int i = 0; ok && i < remaining.size(); ++i)
            ok = m_db.exec(
                QStringLiteral("update top10 set Poradi = ? where Pocitadlo = ?"), { i + 1, remaining.at(i) }, error);
    }
    if (ok && m_db.commit(error))
        return true;
    m_db.rollback();
    return false;
}

QStringList Top10Store::tracks(QString *error)
{
    QSqlQuery q;
    QStringList list;
    // On a failed query the list comes back empty, and only *error tells that apart from a table
    // with no tracks.
    if (!m_db.exec(QStringLiteral("select distinct Trat from top10 where Trat <> '' order by Trat"), {}, error, &q))
        return list;
    while (q.next())
        list.append(q.value(0).toString());
    return list;
}

// Unlike loadTop10, this has no Aktivni filter and no limit, so the page sees every row of the
// track.
QList<Top10Slot> Top10Store::rows(const QString &track, QString *error)
{
    QSqlQuery q;
    if (!m_db.exec(QStringLiteral("select ") + kColumns
                + QStringLiteral(" from top10 where Trat = ? order by Poradi, "
                                 "Pocitadlo"),
            { track }, error, &q))
        return {};
    return readRows(q);
}
