#pragma once

#include "common/auditentry.h"
#include "race/top10.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class StoreDatabase;

// The top10 table of the archive database: up to ten rows per track, only active entries.
// Every value, the track name included, is a bound parameter.
class Top10Store
{
public:
    explicit Top10Store(StoreDatabase &db);

    // The track's active rows by rank (at most ten) into the slots; the slots are emptied first,
    // also when the table cannot be read. An empty track name loads nothing.
    bool loadTop10(const QString &track, Top10 &slots, QString *error = nullptr);
    // Replaces the track's rows by the slots whose Aktivni is "Ano", in one transaction: on a
    // failure the rows stay as they were. An empty track name is refused.
    bool saveTop10(const QString &track, const Top10 &slots, QString *error = nullptr);
    // The name of one row; false when the row could not be updated. A changed name leaves an
    // audit entry (kind top10_name) in the same transaction.
    bool setTop10Name(const QString &name, int counter, QString *error = nullptr);
    // Deletes one row and ranks the track's remaining rows 1, 2, ... in their order, every other
    // field unchanged; with its audit entry (kind top10_delete), in one transaction. *track
    // (optional) gets the row's track.
    bool deleteTop10Entry(int counter, QString *track = nullptr, QString *error = nullptr);

    // The tracks that have rows, in name order (empty names left out).
    QStringList tracks(QString *error = nullptr);
    // Every row of the track by rank, with its row counter.
    QList<Top10Slot> rows(const QString &track, QString *error = nullptr);

private:
    std::optional<Top10Slot> row(int counter, QString *error);
    static AuditEntry auditEntry(
        const QString &kind, const Top10Slot &row, const QString &before, const QString &after);

    StoreDatabase &m_db;
};
