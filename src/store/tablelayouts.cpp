/*
 * Lists the columns of each table the store creates and turns such a list into CREATE TABLE text.
 * Each layout is a function-local static built on its first call and then returned by reference.
 * Callers use insertColumns() for the INSERT column order and createSql() for the table itself.
 * Every list's order is the column order of the created table, and every layout begins with the
 * Pocitadlo counter.
 */
#include "store/tablelayouts.h"

#include "store/tablenames.h"

namespace TableLayouts {

namespace {

// An autoincrementing key that insertColumns leaves out, so SQLite assigns its value.
Field counter()
{
    return { QStringLiteral("Pocitadlo"), FieldType::AutoInc, 0 };
}
// The width becomes VARCHAR(width). SQLite does not enforce that length, so it records the
// intended size only.
Field str(const char *name, int width)
{
    return { QString::fromLatin1(name), FieldType::String, width };
}
// For types whose SQL has no width; the width is 0.
Field f(const char *name, FieldType type)
{
    return { QString::fromLatin1(name), type, 0 };
}

QString sqlType(const Field &field)
{
    switch (field.type) {
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case FieldType::String:
        return QStringLiteral("VARCHAR(%1)").arg(field.width);
    // Currency values are whole ten-thousandths (see SqlValues::moneyUnits), so they share
    // INTEGER.
    case FieldType::Integer:
    case FieldType::Currency:
        return QStringLiteral("INTEGER");
    case FieldType::Float:
        return QStringLiteral("REAL");
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    case FieldType::Memo:
        // Text affinity keeps the stored texts exactly as written.
        return QStringLiteral("TEXT");
    }
    // Reached only for a value outside the enumerators, which falls back to TEXT.
    return QStringLiteral("TEXT");
}

} // namespace

QString lapColumn(int kart)
{
    // Example: kart 7 gives F7ptime.
    return QStringLiteral("F%1ptime").arg(kart);
}

const QList<Field> &monthRace()
{
    // Built by a lambda so that the lap columns can be appended in a loop. That makes 12 + 99 + 7
    // = 118 columns in all.
    static const QList<Field> fields = [] {
        QList<Field> l { counter(), str("Cislo", 10), f("Posloupnost", FieldType::Integer), f("Datum", FieldType::Date),
            f("Start", FieldType::Time), f("Konec", FieldType::Time), f("Prodleva", FieldType::Time),
            f("Kamoflage", FieldType::Time), f("Pocetkol", FieldType::Float), f("Delkakola", FieldType::Integer),
            f("Pocetaut", FieldType::Integer), str("Trat", 20) };
        // Kart numbers run from 1 to 99; there is no lap column for 0.
        for (int kart = 1; kart <= 99; ++kart)
            l.append({ lapColumn(kart), FieldType::Time, 0 });
        l.append({ str("Jezdci", 255), str("Ulozil", 15), str("Poznamka", 30), str("Hnizdo", 255),
            f("Ulozeno", FieldType::DateTime), f("Generace", FieldType::Integer), f("Placeno", FieldType::Currency) });
        return l;
    }();
    return fields;
}

const QList<Field> &monthPit()
{
    static const QList<Field> fields { counter(), str("Cislo", 10), f("Posloupnost", FieldType::Integer),
        f("Datum", FieldType::Date), f("Kara", FieldType::Integer), str("Smer", 3), str("Ignorovano", 3),
        f("CisloPIT", FieldType::Integer), f("Vjezd", FieldType::Time), f("Vyjezd", FieldType::Time),
        f("DosudKol", FieldType::Integer), str("Status", 10), f("Rampa", FieldType::Integer), str("Ulozil", 15),
        str("Poznamka", 30), f("Ulozeno", FieldType::DateTime), f("Odstartoval", FieldType::Integer) };
    return fields;
}

const QList<Field> &backupIndex()
{
    static const QList<Field> fields { counter(), str("Cislo", 10), f("Posloupnost", FieldType::Integer),
        f("Datum", FieldType::Date), f("Start", FieldType::DateTime), f("Planovanykonec", FieldType::DateTime),
        str("Trat", 20), str("Uzavreno", 3), str("Jezdci", 255) };
    return fields;
}

const QList<Field> &passBackup()
{
    static const QList<Field> fields { counter(), str("RCislo", 10), f("Kara", FieldType::Integer),
        f("Kolo", FieldType::Integer), str("Ignorovano", 3), f("Cas", FieldType::Time),
        f("PosledniCas", FieldType::DateTime), str("Accu", 5), str("Jmeno", 50), f("CisloAdresy", FieldType::Integer),
        f("CisloTeamu", FieldType::Integer), f("Odstartoval", FieldType::Integer), str("Uzavreno", 3) };
    return fields;
}

const QList<Field> &pitBackup()
{
    static const QList<Field> fields { counter(), str("RCislo", 10), f("Kara", FieldType::Integer), str("Smer", 3),
        str("Ignorovano", 3), f("Vjezd", FieldType::Time), f("Vyjezd", FieldType::Time),
        f("CisloPIT", FieldType::Integer), str("Status", 10), f("DosudKol", FieldType::Integer),
        f("Rampa", FieldType::Integer), f("Odstartoval", FieldType::Integer), str("Uzavreno", 3) };
    return fields;
}

const QList<Field> &top10()
{
    static const QList<Field> fields { counter(), str("Trat", 20), f("Datum", FieldType::Date), str("Aktivni", 3),
        f("Poradi", FieldType::Integer), f("Posloupnost", FieldType::Integer), f("Adresa", FieldType::Integer),
        f("Kara", FieldType::Integer), f("Cas", FieldType::Time), str("Jmeno", 50) };
    return fields;
}

const QList<Field> &definitions()
{
    static const QList<Field> fields { counter(), f("Datum", FieldType::Date), f("Posloupnost", FieldType::Integer),
        f("Kara", FieldType::Integer), str("Jmeno", 50), f("Adresa", FieldType::Integer), str("Country", 5),
        str("Aktivni", 3), str("Pouzita", 3), str("Poznamka", 30) };
    return fields;
}

const QList<Field> &templates()
{
    static const QList<Field> fields { counter(), str("Modul", 7), str("Nazev", 60), str("Popis", 100),
        f("Predloha", FieldType::Memo), f("Modifikovano", FieldType::DateTime), str("Vychozi", 3), str("Vzor", 3) };
    return fields;
}

// Example: for monthPit this gives the 16 names after Pocitadlo, in table order. Positional values
// bound by exec() must follow that order.
QStringList insertColumns(const QList<Field> &fields)
{
    QStringList names;
    for (const Field &field : fields)
        if (field.type != FieldType::AutoInc)
            names.append(field.name);
    return names;
}

QString createSql(const QString &table, const QList<Field> &fields)
{
    QStringList columns;
    for (const Field &field : fields)
        columns.append(field.name + u' ' + sqlType(field));
    // Example: a table holding just counter() gives CREATE TABLE, the quoted name, then (Pocitadlo
    // INTEGER PRIMARY KEY AUTOINCREMENT).
    return QStringLiteral("CREATE TABLE ") + TableNames::quoted(table) + QStringLiteral(" (")
        + columns.join(QStringLiteral(", ")) + u')';
}

} // namespace TableLayouts
