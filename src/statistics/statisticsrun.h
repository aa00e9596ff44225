#pragma once

#include "statistics/statisticsreport.h"

#include <QHash>
#include <QSqlQuery>

#include <array>
#include <memory>

class StoreDatabase;

// One run of an operating statistic over a month race table, in steps: start() checks the
// table and counts its races, each step() reads a batch of lap rows, and the report is ready
// when finished() is true. A window drives the steps from the event loop and shows progress
// between them; tests and the benchmark call runAll().
//
// The rows of a race (Cislo) in Pocitadlo order are its laps 0, 1, 2 ...; the header values
// (date, lap length, price, currency) come from a race's first row.
class StatisticsRun
{
public:
    struct Request {
        StatisticType type = StatisticType::DailyOperating;
        QDate day; // daily statistics
        int year = 0; // monthly statistics
        int month = 0;
        int minimumLaps = 5; // 1..10: the lap whose time makes a ride count
    };

    StatisticsRun(StoreDatabase &db, const Request &request);
    ~StatisticsRun();

    // Opens the month table. False when there is nothing to compute: *message is the text to
    // show (caption "Chyba", information icon) — a missing table, no race in the period or a
    // database error.
    bool start(QString *message);
    // Reads up to `rows` lap rows. False on a database error (*message says which).
    bool step(int rows, QString *message);
    bool finished() const { return m_finished; }

    int totalRows() const { return m_totalRows; }
    int doneRows() const { return m_doneRows; }
    int raceCount() const { return m_raceCount; }
    // "Počítám den: 14.5.2026, závod: 2605141030" (monthly) or "Počítám závod č. 2605141030" (daily).
    QString progressText() const { return m_progressText; }

    // The report, once finished.
    const StatisticsReport &report() const { return m_report; }
    const Request &request() const { return m_request; }
    // The month table the run reads: data + yy + mm.
    QString tableName() const;

    // The whole run at once.
    static bool runAll(StoreDatabase &db, const Request &request, StatisticsReport *report, QString *message);

private:
    struct RaceTotals {
        QString raceId;
        QString date;
        qint64 lapLength = 0;
        qint64 priceUnits = 0;
        bool euro = false;
        int rowIndex = 0; // the lap index of its next row
        int rides = 0; // karts with a time in the lap of the minimum lap count
    };

    QString missingTableText() const;
    void finish();

    StoreDatabase &m_db;
    Request m_request;
    std::unique_ptr<QSqlQuery> m_query;
    int m_totalRows = 0;
    int m_doneRows = 0;
    int m_raceCount = 0;
    bool m_finished = false;
    QString m_progressText;
    int m_firstLapColumn = 0;

    QHash<QString, int> m_raceIndex;
    QList<RaceTotals> m_races;
    std::array<KartFigures, 100> m_karts {};
    StatisticsReport m_report;
};
