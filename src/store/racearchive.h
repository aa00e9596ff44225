#pragma once

#include "store/storedatabase.h"
#include "store/storerecords.h"

#include <QString>

struct RaceState;
class RaceData;
class SaveRaceObserver;
struct TrackSettings;

// The database of finished races (data2/lapora.sqlite): the month race and PIT tables, top10,
// definice and predlohy, and the archive operations on them.
class RaceArchive
{
public:
    // folder: the database folder (data2/), with or without the trailing '/'.
    explicit RaceArchive(const QString &folder);

    static QString fileName() { return QStringLiteral("lapora.sqlite"); }
    QString folder() const { return m_folder; }
    QString filePath() const;

    bool open(QString *error = nullptr);
    void close();
    StoreDatabase &database() { return m_db; }
    const StoreDatabase &database() const { return m_db; }

    // tableFileExists: whether the table exists, ignoring letter case.
    bool tableFileExists(const QString &name) const { return m_db.tableExists(name); }

    // Creation of the tables of the database folder; false when the database refused.
    bool createRaceTable(const QString &name, QString *error = nullptr);
    // Creates "PIT" + monthTable.
    bool createPitTable(const QString &monthTable, QString *error = nullptr);
    bool createTop10Table(QString *error = nullptr);
    bool createDefinitionsTable(QString *error = nullptr);
    bool createTemplatesTable(QString *error = nullptr);
    // For the printing code's first use: creates predlohy when it is missing; a failure says
    // "Nepodařilo se založit databázi tiskových předloh, ..." (caption "Databáze Erorr").
    bool ensureTemplatesTable();

    // Deletes driver definitions dated before today − days.
    bool purgeDefinitions(int days, lapora::DateTimeMs today, QString *error = nullptr);

    // Stores the finished race in the month table and its PIT table, replacing an earlier copy
    // of the same race, and its manual lap changes in the audit trail (those it holds already
    // are not written twice). One transaction: on any failure nothing changes and the earlier
    // rows of the race stay as they were. Month tables that are missing are created.
    bool saveRace(const QString &monthTable, const RaceState &race, const RaceData &data, const QList<PitEvent> &pitLog,
        const SaveRaceExtras &extras, SaveRaceObserver *observer = nullptr, QString *error = nullptr);

    // The largest Posloupnost stored for that day + 1 (1 when none). *ok false on a database
    // error (a missing table included); the result is then 0.
    int nextRaceNumber(
        const QString &monthTable, lapora::DateTimeMs today, bool *ok = nullptr, QString *error = nullptr);
    // The largest Cislo of the table (the race that started last); empty when there is none.
    QString lastRaceId(const QString &monthTable, bool *ok = nullptr, QString *error = nullptr);
    bool raceExists(const QString &raceId, const QString &monthTable, QString *error = nullptr);
    // The month table that holds a stored race: the month of its number, or the month after it
    // for a race that ran past midnight on a month's last day (a race is stored in the month
    // current when it ends). The month of its number when neither holds it.
    QString monthTableHolding(const QString &raceId);
    // An index of a month race table on Datum and Posloupnost, for the look-ups by day (the next
    // race number of a day, the race history's list of a day). New tables get it when they are
    // made; a table of an older program gets it at its first look-up by day (a busy month's
    // table takes some 100 ms once, where a start-up making all of them would take seconds).
    bool indexDays(const QString &monthTable, QString *error = nullptr);
    // Rewrites Jezdci of every row of the race in its month table; every name that changed leaves
    // an audit entry (kind driver_name) in the same transaction.
    bool updateStoredDriverNames(const QString &raceId, const QString &names, QString *error = nullptr);
    // Writes, reads and deletes a test row in the current month table; every error is a failure.
    bool testDatabase(lapora::DateTimeMs today);
    // Number of distinct races of a table; -1 on an error.
    int countRaces(const QString &table, QString *error = nullptr);

    // The stored lap rows of a race in lap order (row i = lap i), each the 99 lap times of karts
    // 1..99; with the header values of the first row. False when the race is not stored.
    struct StoredRace {
        QString raceId;
        int raceNumber = 0;
        lapora::DateTimeMs raceDate = 0;
        lapora::Ms start = 0, end = 0, coolDown = 0, virtualDuration = 0;
        double raceLaps = 0;
        int lapLength = 0;
        QString trackName;
        QString driverNames;
        QString currency;
        QString note;
        QString version;
        QString nest;
        lapora::DateTimeMs savedAt = 0;
        int autostartKart = 0;
        qint64 priceUnits = 0;
        QList<QList<lapora::Ms>> laps;
    };
    bool loadRace(const QString &raceId, const QString &monthTable, StoredRace *out, QString *error = nullptr);
    // PIT rows of a stored race in event order.
    bool loadRacePits(const QString &raceId, const QString &monthTable, QList<PitEvent> *out, QString *error = nullptr);

    // Jezdci of a stored race: for karts 1..99 the name + "," when the kart has a time in lap 1
    // and its name is not its own number, else "," alone.
    static QString archiveDriverNames(const RaceData &data);
    // The extras of a race stored now on this track.
    static SaveRaceExtras extrasFor(const TrackSettings &track, const QString &version, lapora::DateTimeMs now);

private:
    // An index on Cislo: the race and PIT tables of a month are read race by race.
    bool indexRaceIds(const QString &table, QString *error = nullptr);
    bool ensureMonthTables(const QString &monthTable, QString *error);
    bool checkTable(const QString &name, QString *error) const;
    bool recordNameChanges(const QString &raceId, const QString &before, const QString &after, QString *error);

    QString m_folder;
    StoreDatabase m_db;
};
