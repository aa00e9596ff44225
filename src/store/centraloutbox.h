#pragma once

#include <QList>
#include <QString>

class StoreDatabase;

// The outbox of the central archive, kept in the local archive beside the races: one row per
// stored race that the central archive has not yet confirmed, with the race's revision. Every
// change of a stored race (stored, stored again, names edited) raises its revision and puts it
// into the outbox in the transaction of the change itself, so a race can never be stored without
// its upload being due, whatever happens to the network or the program afterwards. The uploader
// removes a row only after the server has committed that revision; a row whose race changed
// meanwhile stays, with the newer revision.
//
// Tables: central_outbox (Poradi: the order of first entry, Cislo, Revize), central_revisions
// (Cislo, Revize: the last revision of every race ever stored), central_identity (Klic, Hodnota:
// the installation's UUID and what the uploader remembers between runs).
namespace CentralOutbox {

// Whether a table of the local archive is one of the outbox's own.
bool isOwnTable(const QString &name);

// Creates the tables when missing and the installation's identity at the first start.
bool ensureTables(StoreDatabase &db, QString *error = nullptr);

// Raises the race's revision and puts it into the outbox. Call inside the transaction that
// changes the race. Returns the new revision, 0 on a failure.
int recordChange(StoreDatabase &db, const QString &raceId, QString *error = nullptr);

// This installation's UUID (made by ensureTables); empty when the database cannot say.
QString installationId(StoreDatabase &db);

struct Entry {
    qint64 order = 0;
    QString raceId;
    int revision = 0;
};
// The first `limit` entries in the order they entered the outbox.
QList<Entry> pending(StoreDatabase &db, int limit, QString *error = nullptr);
int pendingCount(StoreDatabase &db, QString *error = nullptr);
// Removes the entry when it still carries this revision (the server has it); a newer revision
// stays for the next upload. False only on a database error.
bool remove(StoreDatabase &db, const QString &raceId, int revision, QString *error = nullptr);
// Puts every race of the month tables into the outbox with its current revision (1 for a race
// stored before the outbox existed), oldest first; races already waiting keep their place.
// Returns how many races the outbox holds afterwards, -1 on a failure (nothing changed then).
int queueWholeArchive(StoreDatabase &db, QString *error = nullptr);

// A value the uploader keeps between runs (e.g. what it last sent of the TOP 10).
QString value(StoreDatabase &db, const QString &key);
bool setValue(StoreDatabase &db, const QString &key, const QString &value, QString *error = nullptr);

} // namespace CentralOutbox
