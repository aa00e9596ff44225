/*
 * Computes a statistic from one month's race table in batches. The constructor normalises the
 * request. start() counts the period's races and rows, then opens a query over every lap column
 * ordered by Pocitadlo. Each step() reads rows, keeps each race's header values and adds each
 * kart's laps, rides, time and distance. When the rows run out, finish() builds the
 * StatisticsReport from the karts with laps and from the prices, grouped per currency. step()
 * needs a successful start(); runAll() performs the whole sequence.
 */
#include "statistics/statisticsrun.h"

#include "common/timevalue.h"
#include "store/sqlvalues.h"
#include "store/storedatabase.h"
#include "store/tablelayouts.h"
#include "store/tablenames.h"

#include <QSqlError>

#include <algorithm>

using namespace lapora;
using namespace StatisticsTexts;

namespace {

// Karts 1..99 each have a lap column. m_karts is indexed by kart number, so its slot 0 is never
// filled.
constexpr int kKarts = 99;

// A stored lap time "HH:mm:ss.zzz" in milliseconds; 0 for a missing or unreadable one. Read
// digit by digit: a busy month holds millions of them.
Ms lapMs(const QVariant &value)
{
    const QString text = value.toString();
    // Only the exact twelve-character form is read; any other text, including an empty one, counts
    // as no time.
    if (text.size() != 12)
        return 0;
    const QChar *c = text.constData();
    auto digit = [c](int i) { return c[i].unicode() - u'0'; };
    for (int i : { 0, 1, 3, 4, 6, 7, 9, 10, 11 })
        if (c[i].unicode() < u'0' || c[i].unicode() > u'9')
            return 0;
    if (c[2] != u':' || c[5] != u':' || c[8] != u'.')
        return 0;
    // For "00:01:02.345", the parts passed are 0, 1, 2 and 345.
    return hms(digit(0) * 10 + digit(1), digit(3) * 10 + digit(4), digit(6) * 10 + digit(7),
        digit(9) * 100 + digit(10) * 10 + digit(11));
}

QString shortDate(const QString &stored)
{
    const QDate d = QDate::fromString(stored, QStringLiteral("yyyy-MM-dd"));
    // A value that is not a yyyy-MM-dd date is shown as stored rather than dropped.
    return d.isValid() ? d.toString(QStringLiteral("d.M.yyyy")) : stored;
}

} // namespace

StatisticsRun::StatisticsRun(StoreDatabase &db, const Request &request)
    : m_db(db)
    , m_request(request)
{
    // Out-of-range minimum lap counts are clamped: 0 becomes 1 and 12 becomes 10.
    m_request.minimumLaps = qBound(1, m_request.minimumLaps, 10);
    // A daily run reads its day's month table, so year and month are taken from the day whatever
    // the request held.
    if (isDaily(m_request.type)) {
        m_request.year = m_request.day.year();
        m_request.month = m_request.day.month();
    }
    for (int k = 0; k < int(m_karts.size()); ++k)
        m_karts[k].kart = k;
}

StatisticsRun::~StatisticsRun() = default;

QString StatisticsRun::tableName() const
{
    return TableNames::monthTableName(fromQDate(QDate(m_request.year, m_request.month, 1)));
}

QString StatisticsRun::missingTableText() const
{
    return isDaily(m_request.type)
        ? QStringLiteral("Databáze zvoleného roku a měsíce a dne neexistuje, nebo neobsahuje žádné záznamy")
        : QStringLiteral("Databáze zvoleného roku a měsíce neexistuje, nebo neobsahuje žádné záznamy");
}

bool StatisticsRun::start(QString *message)
{
    const QString table = tableName();
    // An invalid year or month, such as month 0, is reported in the same way as a table that does
    // not exist.
    if (!QDate(m_request.year, m_request.month, 1).isValid() || !m_db.tableExists(table)) {
        *message = missingTableText();
        return false;
    }
    const bool daily = isDaily(m_request.type);
    const QString where = daily ? QStringLiteral(" WHERE Datum = ?") : QString();
    const QVariantList values = daily ? QVariantList { SqlValues::date(fromQDate(m_request.day)) } : QVariantList();

    QSqlQuery count;
    QString error;
    // The race count decides whether there is anything to compute, and the row count becomes the
    // progress range.
    if (!m_db.exec(QStringLiteral("SELECT COUNT(DISTINCT Cislo), COUNT(*) FROM ") + TableNames::quoted(table) + where,
            values, &error, &count)
        || !count.next()) {
        *message = missingTableText() + u'\r' + error;
        return false;
    }
    m_raceCount = count.value(0).toInt();
    m_totalRows = count.value(1).toInt();
    if (m_raceCount == 0) {
        *message = daily ? QStringLiteral("Ve zvoleném dnu nejsou žádné záznamy") : missingTableText();
        return false;
    }

    QStringList columns { QStringLiteral("Cislo"), QStringLiteral("Datum"), QStringLiteral("Delkakola"),
        QStringLiteral("Placeno"), QStringLiteral("Ulozil") };
    // The five header columns come first, so kart k's time is column 4 + k, which step() reads as
    // m_firstLapColumn + kart - 1.
    m_firstLapColumn = int(columns.size());
    for (int kart = 1; kart <= kKarts; ++kart)
        columns.append(TableLayouts::lapColumn(kart));
    m_query = std::make_unique<QSqlQuery>();
    // Insertion order is lap order within a race; the races are put in Cislo order at the end.
    if (!m_db.exec(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                + TableNames::quoted(table) + where + QStringLiteral(" ORDER BY Pocitadlo"),
            values, &error, m_query.get())) {
        *message = error;
        // A failed query leaves m_query null, so a later step() reports that the statistic was not
        // started.
        m_query.reset();
        return false;
    }
    return true;
}

bool StatisticsRun::step(int rows, QString *message)
{
    // Steps after the end succeed without reading, so a driver may call step() until finished().
    if (m_finished)
        return true;
    if (!m_query) {
        *message = QStringLiteral("Statistika nebyla zahájena");
        return false;
    }
    QSqlQuery &q = *m_query;
    const int minimum = m_request.minimumLaps;
    const bool daily = isDaily(m_request.type);
    for (int n = 0; n < rows; ++n) {
        if (!q.next()) {
            // next() returning false means the end of the rows unless the query holds an error.
            if (q.lastError().isValid()) {
                *message = q.lastError().text();
                return false;
            }
            finish();
            return true;
        }
        ++m_doneRows;
        const QString raceId = q.value(0).toString();
        auto found = m_raceIndex.constFind(raceId);
        int index;
        // The first row of a race supplies its date, lap length, price and currency; later rows
        // only advance its lap index.
        if (found == m_raceIndex.cend()) {
            RaceTotals race;
            race.raceId = raceId;
            race.date = q.value(1).toString();
            race.lapLength = q.value(2).toLongLong();
            race.priceUnits = q.value(3).toLongLong();
            race.euro = q.value(4).toString() == QLatin1String("EUR");
            index = int(m_races.size());
            m_races.append(race);
            m_raceIndex.insert(raceId, index);
            m_progressText = daily ? QString(QStringLiteral("Počítám závod č. ") + raceId)
                                   : QString(QStringLiteral("Počítám den: ") + shortDate(race.date)
                                       + QStringLiteral(", závod: ") + raceId);
        } else {
            index = *found;
        }
        RaceTotals &race = m_races[index];
        // Rows are numbered per race in query order: the first row is lap 0, the second lap 1, and
        // so on.
        const int lap = race.rowIndex++;
        for (int kart = 1; kart <= kKarts; ++kart) {
            const Ms time = lapMs(q.value(m_firstLapColumn + kart - 1));
            // A missing, unreadable or zero time leaves the kart out of this lap completely.
            if (time == 0)
                continue;
            KartFigures &k = m_karts[kart];
            ++k.laps;
            k.metres += race.lapLength;
            // Milliseconds are cut to whole hundredths for each lap before adding, so 12345 ms
            // adds 1234.
            k.hundredths += time / 10;
            // With a minimum of 5, a ride counts when the kart has a time in the race's sixth row,
            // lap 5.
            if (lap == minimum) {
                ++k.rides;
                ++race.rides;
            }
        }
    }
    return true;
}

void StatisticsRun::finish()
{
    m_finished = true;
    m_query.reset();
    m_report = StatisticsReport();
    m_report.type = m_request.type;
    m_report.minimumLaps = m_request.minimumLaps;
    m_report.races = int(m_races.size());
    for (int kart = 1; kart <= kKarts; ++kart)
        if (m_karts[kart].laps > 0)
            m_report.karts.append(m_karts[kart]);

    // Prices in the order in which the races (by Cislo) first charged them; Kč before EUR.
    std::sort(
        m_races.begin(), m_races.end(), [](const RaceTotals &a, const RaceTotals &b) { return a.raceId < b.raceId; });
    // Race numbers are compared as text. Example: races A (150 Kč, 8 rides), B (10 EUR, 4 rides)
    // and C (150 Kč, 6 rides) give one Kč price with 14 rides and one EUR price with 4.
    QList<PriceFigures> crowns, euros;
    for (const RaceTotals &race : std::as_const(m_races)) {
        QList<PriceFigures> &list = race.euro ? euros : crowns;
        // Prices are matched exactly in ten-thousandths within one currency; a race without any
        // counted ride still adds its price, with 0 rides.
        auto it = std::find_if(
            list.begin(), list.end(), [&](const PriceFigures &p) { return p.priceUnits == race.priceUnits; });
        if (it == list.end()) {
            list.append({ race.euro, race.priceUnits, 0 });
            it = list.end() - 1;
        }
        it->rides += race.rides;
    }
    m_report.prices = crowns + euros;
    m_progressText.clear();
}

bool StatisticsRun::runAll(StoreDatabase &db, const Request &request, StatisticsReport *report, QString *message)
{
    StatisticsRun run(db, request);
    if (!run.start(message))
        return false;
    while (!run.finished())
        if (!run.step(4096, message))
            return false;
    *report = run.report();
    return true;
}
