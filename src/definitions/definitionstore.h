#pragma once

#include "common/timevalue.h"

#include <QList>
#include <QString>
#include <QStringList>

class StoreDatabase;

// One row of the driver definitions of a coming race (table definice).
struct DefinitionRow {
    qint64 counter = 0; // Pocitadlo
    int kart = 0; // Kara
    QString name; // Jmeno
    QString country; // Country

    bool operator==(const DefinitionRow &) const = default;
};

// The driver definitions of coming races in the table definice of the archive database: one row
// per (day, race number of the day, kart). Every value is a bound parameter, so a name is stored
// exactly as typed whatever characters it holds. Each operation works on the day it is given;
// callers pass today.
class DefinitionStore
{
public:
    explicit DefinitionStore(StoreDatabase &db);

    StoreDatabase &database() { return m_db; }

    // The race number that parks the definitions of one race while two races swap theirs.
    static constexpr int kParkingRace = 999999;

    bool deleteRaceDefinitions(int race, lapora::DateTimeMs date, QString *error = nullptr);
    bool deleteDefinition(int race, int kart, lapora::DateTimeMs date, QString *error = nullptr);
    bool deleteDefinitionRow(qint64 counter, QString *error = nullptr);
    // The number of definitions of the race; -1 on a database error.
    int countDefinitions(int race, lapora::DateTimeMs date, QString *error = nullptr);
    // The names of karts 1..99 (kart 1 first) defined for the race, empty where none; karts
    // outside 1..99 in the table are ignored. False on a database error (*names then all empty).
    bool loadDefinedNames(int race, lapora::DateTimeMs date, QStringList *names, QString *error = nullptr);
    // The Pocitadlo of the kart's definition, 0 when it has none; -1 on a database error.
    qint64 findDefinition(int race, int kart, lapora::DateTimeMs date, QString *error = nullptr);
    // The kart's defined name, empty when it has none. *ok false on a database error.
    QString definedName(int race, int kart, lapora::DateTimeMs date, bool *ok = nullptr, QString *error = nullptr);
    // Writes the kart's definition: the existing row is updated, otherwise one is inserted.
    bool setDefinition(int race, int kart, const QString &name, int address, const QString &country,
        const QString &active, const QString &used, const QString &note, lapora::DateTimeMs date,
        QString *error = nullptr);
    // setDefinition with the values every caller of the program passes.
    bool setDefinition(int race, int kart, const QString &name, lapora::DateTimeMs date, QString *error = nullptr);
    // Exchanges the definitions of two races of the day. All or nothing: on an error no
    // definition has moved.
    bool swapDefinitions(int race, int other, lapora::DateTimeMs date, QString *error = nullptr);
    // The definitions of the race in kart order, as the window's grid shows them.
    bool loadRows(int race, lapora::DateTimeMs date, QList<DefinitionRow> *rows, QString *error = nullptr);

private:
    StoreDatabase &m_db;
};
