#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The central archive's schema: a numbered series of SQL files (001_races.sql, 002_top10.sql,
// ...) that the uploader applies on connect. Each file runs in its own transaction and records
// its number in lapora_schema_version; a file that ran is never run again, and no file drops or
// rewrites what an earlier one made, so a newer console upgrades an older archive in place
// and an older console keeps working with a newer archive.
namespace CentralSchema {

struct Step {
    int version = 0;
    QString name; // the file name
    QString sql;
};
// The steps built into the program, in order.
QList<Step> steps();
// The newest version the program knows.
int latestVersion();

// The version the database is at: 0 for an empty database, -1 on an error.
int currentVersion(QSqlDatabase db, QString *error = nullptr);
// Applies the missing steps up to `upTo` (all when -1). Two consoles connecting at once take
// turns: the version table is locked while a step runs. False with the server's reason when a
// step fails (the database then stays at the last whole step).
bool upgrade(QSqlDatabase db, QString *error = nullptr, int upTo = -1);

} // namespace CentralSchema
