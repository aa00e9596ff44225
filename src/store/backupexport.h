#pragma once

#include "store/storerecords.h"

#include <QString>

class RaceArchive;
class RunBackup;

// The backup overview's exports of one race's passes (CSV and fixed-width text) and the
// details it shows of a selected race.
namespace BackupExport {

struct Options {
    bool receiveTimes = false; // "Zobrazit i čas příjmu údaje"
    bool ignoredPasses = false; // "Zobrazit i ignorované průjezdy"
};

QString csv(const BackupIndexRow &race, const QList<PassBackupRow> &passes, const Options &options);
QString text(const BackupIndexRow &race, const QList<PassBackupRow> &passes, const Options &options);
// "zalohy_" + race id + extension (".csv" or ".txt").
QString fileName(const QString &raceId, const QString &extension);

struct Details {
    bool hasPasses = false; // the pass table exists and has rows
    int startedByKart = 0; // Odstartoval of the first pass row
    int kartCount = 0; // distinct karts among counted passes
    int ignoredCount = 0;
    int validCount = 0;
    bool pitMonthTableExists = false; // "PITdata" + first four characters of the id
    int pitMonthRows = 0; // rows of this race in the month PIT table
    bool pitBackupExists = false;
    int pitBackupRows = 0;
    QString rampIn = QStringLiteral("N/A"); // Rampa of the last "in" / "out" row of the PIT backup
    QString rampOut = QStringLiteral("N/A");
};
Details details(RunBackup &backup, RaceArchive &archive, const QString &raceId);

} // namespace BackupExport
