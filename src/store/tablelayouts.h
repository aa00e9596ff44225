#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The fields of every table, in order, with their types and widths. Each table starts with the
// auto-increment counter Pocitadlo; readers that need insertion order sort by it.
namespace TableLayouts {

enum class FieldType {
    AutoInc, // counter assigned on insert, never written by the program
    String, // text of at most `width` characters
    Integer,
    Date, // "yyyy-MM-dd"
    Time, // "HH:mm:ss.zzz": a time of day, or a duration below 24 hours
    DateTime, // "yyyy-MM-dd HH:mm:ss.zzz"
    Float,
    Currency, // whole ten-thousandths of the amount
    Memo, // text of any length
};

struct Field {
    QString name;
    FieldType type = FieldType::String;
    int width = 0; // String only
};

// Month race table data<yymm>: the race header, F1ptime..F99ptime, the trailer.
const QList<Field> &monthRace();
// Month PIT table PITdata<yymm>.
const QList<Field> &monthPit();
// Backup index aktivni.
const QList<Field> &backupIndex();
// Pass backup R<RaceId>.
const QList<Field> &passBackup();
// PIT backup RPIT<RaceId>.
const QList<Field> &pitBackup();
const QList<Field> &top10();
const QList<Field> &definitions();
const QList<Field> &templates();

// Names of the fields after Pocitadlo, in order: the columns an insert writes.
QStringList insertColumns(const QList<Field> &fields);
// "CREATE TABLE "name" (...)"; the name must have passed TableNames::isSafe().
QString createSql(const QString &table, const QList<Field> &fields);
// The lap-time column of a kart: "F" + kart + "ptime".
QString lapColumn(int kart);

} // namespace TableLayouts
