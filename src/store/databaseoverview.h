#pragma once

#include <QList>
#include <QString>

class RaceArchive;

// The "Databáze " page of the settings window: the tables of the database folder, their sizes
// and, for a month race table, its month and number of races.
namespace DatabaseOverview {

struct Table {
    QString name;
    qint64 bytes = -1; // -1 when the database cannot tell
};

// The tables of the archive by name, with their sizes.
QList<Table> tables(RaceArchive &archive);
// The size of the whole database (its file and its write-ahead log).
qint64 totalBytes(const RaceArchive &archive);

// The texts shown when a table is clicked.
struct Details {
    QString total; // "Databáze dohromady: " + size
    QString month; // "Březen 2007"; empty for other tables
    QString races; // number of races; empty for other tables
    QString size; // the table's size; empty for other tables
};
Details details(RaceArchive &archive, const Table &table);

// The month of a month table name: "data0703" → "Březen 2007"; empty for other names.
QString monthText(const QString &tableName);

} // namespace DatabaseOverview
