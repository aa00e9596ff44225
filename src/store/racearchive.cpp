/*
 * Keeps finished races in one SQLite database through StoreDatabase. Each month has a race table
 * with one row per lap and a PIT table with one row per pit event, and there are also top10,
 * definitions and templates tables. open() has to run before the other calls; it also prepares the
 * central outbox and indexes the month tables by race number. saveRace() and
 * updateStoredDriverNames() each change a race inside one transaction, together with its audit
 * entries, its search summary row and its outbox entry, and roll everything back on any failure.
 * Table names pass checkTable() before they are spliced into SQL text, while values always go as
 * bound parameters.
 */
#include "store/racearchive.h"

#include "common/clock.h"
#include "common/drivername.h"
#include "common/fieldtext.h"
#include "common/prompt.h"
#include "race/racedata.h"
#include "race/racestate.h"
#include "settings/tracksettings.h"
#include "store/audittrail.h"
#include "store/centraloutbox.h"
#include "store/racesummary.h"
#include "store/saveraceobserver.h"
#include "store/sqlitestatement.h"
#include "store/sqlvalues.h"
#include "store/tablelayouts.h"
#include "store/tablenames.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <array>

using namespace lapora;
using TableNames::quoted;

namespace {

// Every error out-parameter in this file may be null; this writes the text only when a caller
// asked for it.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// One positional marker for each column, for example 3 gives "?, ?, ?"; a count of 0 gives an
// empty text.
QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

// The columns come from TableLayouts::insertColumns, so the values bound by position must follow
// that same order.
QString insertSql(const QString &table, const QList<TableLayouts::Field> &fields)
{
    const QStringList columns = TableLayouts::insertColumns(fields);
    return QStringLiteral("INSERT INTO ") + quoted(table) + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES (") + placeholders(int(columns.size())) + u')';
}

// Shows the progress only when the observer wants it; the watchdog calls always go through.
class ProgressGate
{
public:
    // A null observer, or one whose showsProgress() is false, is stored as null, which turns every
    // call below into a no-op.
    explicit ProgressGate(SaveRaceObserver *observer)
        : m_observer(observer && observer->showsProgress() ? observer : nullptr)
    {
    }
    void show(const QString &caption, const QString &text)
    {
        if (m_observer)
            m_observer->progressShow(caption, text);
    }
    void range(int maximum)
    {
        if (m_observer)
            m_observer->progressRange(maximum);
    }
    void text(const QString &t)
    {
        if (m_observer)
            m_observer->progressText(t);
    }
    void step()
    {
        if (m_observer)
            m_observer->progressStep();
    }
    void hide()
    {
        if (m_observer)
            m_observer->progressHide();
    }

private:
    SaveRaceObserver *m_observer;
};

} // namespace

// Normalised to end in '/', so "data2" and "data2/" both give "data2/lapora.sqlite" when
// filePath() concatenates.
RaceArchive::RaceArchive(const QString &folder)
    : m_folder(folder.endsWith(u'/') ? folder : folder + u'/')
{
}

QString RaceArchive::filePath() const
{
    return m_folder + fileName();
}

bool RaceArchive::open(QString *error)
{
    // The folder is created first so a fresh installation can open the database; the result of
    // mkpath is not checked, and a missing folder shows up as the open failure.
    QDir().mkpath(m_folder);
    // Normal durability is the mode this archive asks for on every open.
    if (!m_db.open(filePath(), StoreDatabase::Durability::Normal, error))
        return false;
    // The outbox and the identity for the central archive. A database that refuses them now is
    // still opened: storing a race tries again inside its own transaction and says why it failed.
    CentralOutbox::ensureTables(m_db);
    // Every look-up of a stored race goes by its number: month tables made by an older program
    // get their index once (a table of a busy month is otherwise read whole for each race).
    for (const QString &name : m_db.tableNames()) {
        // PIT tables are named "PIT" + the month table name, so "PITdata0703" is tested as
        // "data0703" and gets the same Cislo index as its race table.
        const bool pit = name.startsWith(QLatin1String("PIT"), Qt::CaseInsensitive);
        // The result of indexRaceIds is ignored: a table that cannot be indexed is still usable,
        // only slower to search.
        if (TableNames::isMonthTable(pit ? name.mid(3) : name))
            indexRaceIds(name);
    }
    return true;
}

void RaceArchive::close()
{
    m_db.close();
}

// Guards every table name that is concatenated into SQL text; a name that TableNames::isSafe
// rejects never reaches the database.
bool RaceArchive::checkTable(const QString &name, QString *error) const
{
    if (TableNames::isSafe(name))
        return true;
    setError(error, QStringLiteral("Neplatný název tabulky: ") + name);
    return false;
}

bool RaceArchive::indexRaceIds(const QString &table, QString *error)
{
    // For "data0703" this gives the index "data0703_Cislo"; the derived index name is checked too
    // because it is also spliced into the SQL.
    const QString index = table + QStringLiteral("_Cislo");
    if (!checkTable(table, error) || !checkTable(index, error))
        return false;
    // IF NOT EXISTS makes the call a no-op on each later open once the index is there.
    return m_db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + quoted(index) + QStringLiteral(" ON ")
            + quoted(table) + QStringLiteral(" (Cislo)"),
        {}, error);
}

bool RaceArchive::indexDays(const QString &monthTable, QString *error)
{
    // Datum and Posloupnost together serve nextRaceNumber's MAX(Posloupnost) for one Datum.
    const QString index = monthTable + QStringLiteral("_Datum");
    if (!checkTable(monthTable, error) || !checkTable(index, error))
        return false;
    return m_db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + quoted(index) + QStringLiteral(" ON ")
            + quoted(monthTable) + QStringLiteral(" (Datum, Posloupnost)"),
        {}, error);
}

bool RaceArchive::createRaceTable(const QString &name, QString *error)
{
    // Stops at the first step that fails; the steps already done stay unless a surrounding
    // transaction, such as saveRace's, rolls them back.
    return m_db.createTable(name, TableLayouts::monthRace(), error) && indexRaceIds(name, error)
        && indexDays(name, error);
}

bool RaceArchive::createPitTable(const QString &monthTable, QString *error)
{
    const QString name = TableNames::pitTableName(monthTable);
    // PIT tables get only the Cislo index, because they are read race by race and never by day.
    return m_db.createTable(name, TableLayouts::monthPit(), error) && indexRaceIds(name, error);
}

bool RaceArchive::createTop10Table(QString *error)
{
    return m_db.createTable(TableNames::top10(), TableLayouts::top10(), error);
}

bool RaceArchive::createDefinitionsTable(QString *error)
{
    return m_db.createTable(TableNames::definitions(), TableLayouts::definitions(), error);
}

bool RaceArchive::createTemplatesTable(QString *error)
{
    return m_db.createTable(TableNames::templates(), TableLayouts::templates(), error);
}

// Returns true without touching the database when the templates table already exists; the user
// sees a message only when creation fails.
bool RaceArchive::ensureTemplatesTable()
{
    if (tableFileExists(TableNames::templates()))
        return true;
    QString error;
    if (createTemplatesTable(&error))
        return true;
    // The same message layout as the start-up check, with "\r"-separated lines and "neznámý" for
    // an empty reason.
    Prompt::message(QStringLiteral("Nepodařilo se založit databázi tiskových předloh, zkontrolujte nastavení a BDE")
            + QStringLiteral("\rDatabáze: ") + QDir::toNativeSeparators(filePath()) + QStringLiteral("\rDůvod: ")
            + (error.isEmpty() ? QStringLiteral("neznámý") : error),
        QStringLiteral("Databáze Erorr"), Prompt::Icon::Error);
    return false;
}

bool RaceArchive::purgeDefinitions(int days, DateTimeMs today, QString *error)
{
    // The cutoff is midnight of today minus days, so with days 35 a definition dated exactly 35
    // days ago is kept, and only older ones are deleted by the strict "<".
    const QString cutoff = SqlValues::date(dateOnly(today) - Ms(days) * kMsPerDay);
    return m_db.exec(
        QStringLiteral("DELETE FROM ") + quoted(TableNames::definitions()) + QStringLiteral(" WHERE Datum < ?"),
        { cutoff }, error);
}

QString RaceArchive::archiveDriverNames(const RaceData &data)
{
    QStringList names;
    // Kart numbers run from 1; data.DriverName[0] is never read.
    for (int kart = 1; kart <= RaceData::kMaxKart; ++kart) {
        const QString &name = data.DriverName[kart];
        // A kart with no lap 1 time, or one still named by its own number (kart 7 named "7"),
        // stores an empty name so that its slot in the list stays in place.
        names.append(data.lap(1, kart) != 0 && name != QString::number(kart) ? name : QString());
    }
    return DriverName::namesText(names);
}

SaveRaceExtras RaceArchive::extrasFor(const TrackSettings &track, const QString &version, DateTimeMs now)
{
    SaveRaceExtras extras;
    extras.priceUnits = SqlValues::moneyUnits(track.ED_cena);
    extras.currency = track.mena;
    // The note is trimmed before being cut to 15 characters, so leading spaces do not use up the
    // length.
    extras.note = cutToLength(track.poznamka.trimmed(), 15);
    extras.version = version;
    extras.savedAt = now;
    return extras;
}

bool RaceArchive::ensureMonthTables(const QString &monthTable, QString *error)
{
    // Each table is checked and created on its own, so an existing race table with a missing PIT
    // table still gets its PIT table.
    if (!m_db.tableExists(monthTable) && !createRaceTable(monthTable, error))
        return false;
    const QString pit = TableNames::pitTableName(monthTable);
    if (!m_db.tableExists(pit) && !createPitTable(monthTable, error))
        return false;
    return true;
}

// Order matters: check names, open the transaction, make sure the tables exist, run
// beforeReplacing, delete the old rows, insert the laps and pits, then write audit, summary and
// outbox, and commit. Every failure after the transaction has started goes through fail(), which
// rolls back, so the earlier copy of the race survives.
bool RaceArchive::saveRace(const QString &monthTable, const RaceState &race, const RaceData &data,
    const QList<PitEvent> &pitLog, const SaveRaceExtras &extras, SaveRaceObserver *observer, QString *error)
{
    // Both names are checked before any progress is shown or any transaction is opened, so a bad
    // name leaves nothing to undo.
    if (!checkTable(monthTable, error) || !checkTable(TableNames::pitTableName(monthTable), error))
        return false;

    const QString savedAt = SqlValues::dateTime(extras.savedAt);
    const QString names = archiveDriverNames(data);
    // The same "User," + version text is written to both the race rows and the PIT rows.
    const QString note = QStringLiteral("User,") + extras.version;
    // The leader's lap count decides how many lap rows are written below.
    const int lapCount = data.leaderLapCount();

    ProgressGate progress(observer);
    progress.show(QStringLiteral("Připravuji sestavu"), QStringLiteral("Ukládám data do databáze"));
    // A two-step phase for the preparation: the first step is taken at once, before the database
    // work starts.
    progress.range(2);
    progress.step();
    progress.text(QStringLiteral("Probíhá kontrola databáze"));

    // The link's watchdogs are lengthened by the race engine for the whole end of the race.
    auto finish = [&](bool ok) {
        // Each exit after the progress is shown passes through here, so the progress window never
        // stays open after a return.
        progress.hide();
        return ok;
    };

    if (!m_db.transaction(error))
        return finish(false);
    // Used only once the transaction is open; before that, finish() alone is enough.
    auto fail = [&]() {
        m_db.rollback();
        return finish(false);
    };

    // A program left running into a month whose tables were never created still stores its races.
    if (!ensureMonthTables(monthTable, error))
        return fail();
    // The caller's hook runs inside the transaction, before the old rows are deleted; a false from
    // it discards everything, including tables made just above.
    if (extras.beforeReplacing && !extras.beforeReplacing(error))
        return fail();

    const QString pitTable = TableNames::pitTableName(monthTable);
    // Deleting every row with this Cislo from both tables is what makes a second save of the same
    // race replace the first copy rather than add to it.
    if (!m_db.exec(QStringLiteral("DELETE FROM ") + quoted(monthTable) + QStringLiteral(" WHERE Cislo = ?"),
            { race.RaceId }, error)
        || !m_db.exec(QStringLiteral("DELETE FROM ") + quoted(pitTable) + QStringLiteral(" WHERE Cislo = ?"),
            { race.RaceId }, error))
        return fail();

    progress.range(lapCount);
    progress.text(QStringLiteral("Probíhá příprava dat pro uložení"));

    {
        // Up to 2001 rows of 99 lap times: bound straight on SQLite, the times written once as
        // ASCII into one buffer a row.
        SqliteStatement insert(m_db.database(), insertSql(monthTable, TableLayouts::monthRace()));
        // A statement that fails to prepare, for example because of a column mismatch, ends the
        // save with the statement's own error text.
        if (!insert.isValid()) {
            setError(error, insert.error());
            return fail();
        }
        progress.text(QStringLiteral("Ukládám časy kol"));
        // Columns after Pocitadlo: 11 header fields, 99 lap times, 7 trailer fields.
        int c = 0;
        // The header and trailer values are bound once here; each row below rebinds only the lap
        // columns, relying on the statement keeping the other bindings between steps.
        insert.bind(c++, race.RaceId);
        insert.bind(c++, qint64(race.RaceNumber));
        insert.bind(c++, SqlValues::date(race.RaceDate));
        insert.bind(c++, SqlValues::time(race.StartTime));
        insert.bind(c++, SqlValues::time(race.EndTime));
        insert.bind(c++, SqlValues::time(race.CoolDown));
        insert.bind(c++, SqlValues::time(race.VirtualDuration));
        insert.bind(c++, double(race.RaceLaps));
        insert.bind(c++, qint64(race.LapLength));
        insert.bind(c++, qint64(RaceData::kMaxKart));
        insert.bind(c++, race.TrackName);
        // Positions 0..10 hold the header, so the lap of kart k goes to position 10 + k; with 99
        // karts the laps fill 11..109 and the trailer fills 110..116.
        const int firstLap = c;
        c += RaceData::kMaxKart;
        insert.bind(c++, names);
        insert.bind(c++, extras.currency);
        insert.bind(c++, note);
        insert.bind(c++, extras.note);
        insert.bind(c++, savedAt);
        insert.bind(c++, qint64(race.AutostartKart));
        insert.bind(c++, extras.priceUnits);
        // Each kart has its own 12-byte slot in the buffer; kart 3, for example, writes to bytes
        // 24..35.
        constexpr int kTimeSize = 12;
        std::array<char, RaceData::kMaxKart * kTimeSize> times {};
        // Rows run from lap 0 to lapCount inclusive, so a race of 20 laps writes 21 rows and a
        // stored race's row i is lap i.
        for (int lap = 0; lap <= lapCount; ++lap) {
            for (int kart = 1; kart <= RaceData::kMaxKart; ++kart) {
                char *text = times.data() + (kart - 1) * kTimeSize;
                SqlValues::timeAscii(data.lap(lap, kart), text);
                insert.bindAscii(firstLap + kart - 1, text, kTimeSize);
            }
            if (!insert.step()) {
                setError(error, insert.error());
                return fail();
            }
            progress.step();
        }
    }

    progress.text(QStringLiteral("Ukládám časy PIT STOP"));
    // The progress restarts with one step per pit event; an empty log makes a range of 0 and
    // writes no PIT rows.
    progress.range(int(pitLog.size()));
    {
        QSqlQuery insert(m_db.database());
        // Prepared once and reused for every event, with all values bound again each time.
        if (!insert.prepare(insertSql(pitTable, TableLayouts::monthPit()))) {
            setError(error, insert.lastError().text());
            return fail();
        }
        for (const PitEvent &event : pitLog) {
            // These 16 values are bound by position and have to match the column order that
            // insertColumns gives for monthPit.
            const QVariantList values { race.RaceId, race.RaceNumber, SqlValues::date(race.RaceDate), event.kart,
                event.direction, QStringLiteral("ne"), event.visitNumber, SqlValues::time(event.entryTime),
                SqlValues::time(event.exitTime), event.lapsSoFar, event.status, event.ramp, QString(), note, savedAt,
                race.AutostartKart };
            for (int i = 0; i < values.size(); ++i)
                insert.bindValue(i, values.at(i));
            if (!insert.exec()) {
                setError(error, insert.lastError().text());
                return fail();
            }
            progress.step();
        }
    }

    // The laps changed by hand during the race reach the audit trail with the race.
    if (!AuditTrail::recordMissing(m_db.database(), data.ManualChanges, error))
        return fail();

    // The race's row for the driver search.
    if (!RaceSummary::update(m_db, monthTable, race.RaceId, error))
        return fail();

    // The central archive's copy is due in the same transaction: stored means queued for it.
    if (CentralOutbox::recordChange(m_db, race.RaceId, error) == 0)
        return fail();

    // A failed commit reports false without calling rollback() here.
    if (!m_db.commit(error))
        return finish(false);
    return finish(true);
}

int RaceArchive::nextRaceNumber(const QString &monthTable, DateTimeMs today, bool *ok, QString *error)
{
    // A rejected name skips the query and makes the result 0, with *ok false.
    bool ran = checkTable(monthTable, error);
    QVariant max;
    // Without its index (a table that does not exist yet gives none) the look-up still runs.
    if (ran && tableFileExists(monthTable))
        indexDays(monthTable);
    // MAX over no rows is NULL, so the first race of a day gets 1; a day holding Posloupnost 1..4
    // gets 5.
    if (ran)
        max = m_db.scalar(
            QStringLiteral("SELECT MAX(Posloupnost) FROM ") + quoted(monthTable) + QStringLiteral(" WHERE Datum = ?"),
            { SqlValues::date(today) }, &ran, error);
    // A missing table fails the query, which sets *ok false and makes the result 0, telling a
    // failure apart from a day's first race.
    if (ok)
        *ok = ran;
    if (!ran)
        return 0;
    return (max.isNull() ? 0 : max.toInt()) + 1;
}

QString RaceArchive::lastRaceId(const QString &monthTable, bool *ok, QString *error)
{
    bool ran = checkTable(monthTable, error);
    QVariant max;
    if (ran)
        max = m_db.scalar(QStringLiteral("SELECT MAX(Cislo) FROM ") + quoted(monthTable), {}, &ran, error);
    if (ok)
        *ok = ran;
    // Both a query error and an empty table give an empty text; only *ok tells them apart.
    return ran && !max.isNull() ? max.toString() : QString();
}

bool RaceArchive::raceExists(const QString &raceId, const QString &monthTable, QString *error)
{
    if (!checkTable(monthTable, error))
        return false;
    bool ran = false;
    // LIMIT 1 stops at the first matching row, since a race has one row per lap.
    const QVariant row = m_db.scalar(
        QStringLiteral("SELECT 1 FROM ") + quoted(monthTable) + QStringLiteral(" WHERE Cislo = ? LIMIT 1"), { raceId },
        &ran, error);
    // False both on a query error and when no row was found; the error text is the only way to
    // tell them apart.
    return ran && row.isValid();
}

QString RaceArchive::monthTableHolding(const QString &raceId)
{
    // The month derived from the race number is checked first, because that is where most races
    // are stored.
    const QString own = TableNames::monthTableOfRace(raceId);
    if (raceExists(raceId, own))
        return own;
    const QString following = TableNames::followingMonthTable(own);
    // A race that ran past midnight on the last day of a month is stored in the following month's
    // table; that table is read only when it exists, so no query fails on a missing table.
    if (!following.isEmpty() && tableFileExists(following) && raceExists(raceId, following))
        return following;
    // When neither table holds the race, the month of its number is returned, and callers then
    // find no rows there.
    return own;
}

bool RaceArchive::updateStoredDriverNames(const QString &raceId, const QString &names, QString *error)
{
    // A text with a comma too many or too few would give every later kart the wrong name.
    if (!DriverName::isNamesText(names)) {
        // The check runs before any table lookup or transaction, so a malformed text changes
        // nothing.
        setError(error, QStringLiteral("Text jmen jezdců nemá 99 položek"));
        return false;
    }
    const QString table = monthTableHolding(raceId);
    if (!checkTable(table, error))
        return false;
    if (!m_db.transaction(error))
        return false;
    bool ran = false;
    // The old names come from the race's first row; every row carries the same Jezdci text, so one
    // row is enough to compare against.
    const QString before = m_db.scalar(QStringLiteral("SELECT Jezdci FROM ") + quoted(table)
                                       + QStringLiteral(" WHERE Cislo = ? ORDER BY Pocitadlo LIMIT 1"),
                                   { raceId }, &ran, error)
                               .toString();
    QSqlQuery update(m_db.database());
    // The outbox, audit and summary steps run only when the UPDATE changed a row; an unknown race
    // id therefore commits an empty transaction and returns true.
    if (!ran
        || !m_db.exec(QStringLiteral("UPDATE ") + quoted(table) + QStringLiteral(" SET Jezdci = ? WHERE Cislo = ?"),
            { names, raceId }, error, &update)
        || (update.numRowsAffected() > 0
            && (CentralOutbox::recordChange(m_db, raceId, error) == 0
                || !recordNameChanges(raceId, before, names, error)
                || !RaceSummary::update(m_db, table, raceId, error)))) {
        // Any failure, including a failed read of the old names, undoes the rename together with
        // its audit entries and outbox entry.
        m_db.rollback();
        return false;
    }
    return m_db.commit(error);
}

bool RaceArchive::recordNameChanges(const QString &raceId, const QString &before, const QString &after, QString *error)
{
    // namesFromText splits the texts into lists; value() below gives an empty name for a kart
    // beyond the end of a shorter list.
    const QStringList oldNames = DriverName::namesFromText(before);
    const QStringList newNames = DriverName::namesFromText(after);
    // All entries of one rename share a single timestamp.
    const DateTimeMs now = Clock::now();
    for (int kart = 1; kart <= RaceData::kMaxKart; ++kart) {
        const QString was = oldNames.value(kart - 1);
        const QString is = newNames.value(kart - 1);
        // Only karts whose name actually differs get an entry, so renaming one kart writes exactly
        // one audit row.
        if (was == is)
            continue;
        AuditEntry entry;
        entry.time = now;
        entry.kind = AuditKind::driverName;
        entry.description = AuditKind::text(entry.kind);
        entry.raceId = raceId;
        entry.kart = kart;
        entry.oldValue = was;
        entry.newValue = is;
        // The first audit write that fails stops the loop; the caller's rollback removes the
        // entries already written.
        if (!AuditTrail::record(m_db.database(), entry, error))
            return false;
    }
    return true;
}

bool RaceArchive::testDatabase(DateTimeMs today)
{
    // Uses the table of today's month, so the test fails when that table does not exist.
    const QString table = TableNames::monthTableName(today);
    const QString del = QStringLiteral("DELETE FROM ") + quoted(table) + QStringLiteral(" WHERE Cislo = ?");
    const QString test = QStringLiteral("TEST");
    // A "TEST" row left behind by an earlier interrupted test is deleted first, so the count below
    // has to be exactly 1.
    if (!m_db.exec(del, { test })
        || !m_db.exec(QStringLiteral("INSERT INTO ") + quoted(table) + QStringLiteral(" (Cislo) VALUES (?)"), { test }))
        return false;
    bool ran = false;
    const QVariant count = m_db.scalar(
        QStringLiteral("SELECT COUNT(*) FROM ") + quoted(table) + QStringLiteral(" WHERE Cislo = ?"), { test }, &ran);
    // A count other than 1 is treated as a failure, and the test row is then left in place.
    if (!ran || count.toInt() != 1)
        return false;
    // The closing delete has to succeed too, so a database that accepts inserts but refuses
    // deletes still fails the test.
    return m_db.exec(del, { test });
}

int RaceArchive::countRaces(const QString &table, QString *error)
{
    if (!checkTable(table, error))
        return -1;
    bool ran = false;
    // DISTINCT is needed because every race has one row per lap; counting rows would count laps.
    const QVariant count
        = m_db.scalar(QStringLiteral("SELECT COUNT(DISTINCT Cislo) FROM ") + quoted(table), {}, &ran, error);
    return ran ? count.toInt() : -1;
}

bool RaceArchive::loadRace(const QString &raceId, const QString &monthTable, StoredRace *out, QString *error)
{
    if (!checkTable(monthTable, error))
        return false;
    QSqlQuery q(m_db.database());
    if (!m_db.exec(QStringLiteral("SELECT * FROM ") + quoted(monthTable)
                + QStringLiteral(" WHERE Cislo = ? ORDER BY Pocitadlo"),
            { raceId }, error, &q))
        return false;
    // The result is built in a local object, so *out is left as it was when the race is not found.
    StoredRace race;
    // Stays true when no row matched, which is how a race that is not stored is detected after the
    // loop.
    bool first = true;
    while (q.next()) {
        // The header fields are read from the first row only, since every lap row of a race
        // carries the same values.
        if (first) {
            first = false;
            race.raceId = q.value(QStringLiteral("Cislo")).toString();
            race.raceNumber = q.value(QStringLiteral("Posloupnost")).toInt();
            race.raceDate = SqlValues::dateOr0(q.value(QStringLiteral("Datum")).toString());
            race.start = SqlValues::timeOr0(q.value(QStringLiteral("Start")).toString());
            race.end = SqlValues::timeOr0(q.value(QStringLiteral("Konec")).toString());
            race.coolDown = SqlValues::timeOr0(q.value(QStringLiteral("Prodleva")).toString());
            race.virtualDuration = SqlValues::timeOr0(q.value(QStringLiteral("Kamoflage")).toString());
            race.raceLaps = q.value(QStringLiteral("Pocetkol")).toDouble();
            race.lapLength = q.value(QStringLiteral("Delkakola")).toInt();
            race.trackName = q.value(QStringLiteral("Trat")).toString();
            race.driverNames = q.value(QStringLiteral("Jezdci")).toString();
            race.currency = q.value(QStringLiteral("Ulozil")).toString();
            race.version = q.value(QStringLiteral("Poznamka")).toString();
            race.nest = q.value(QStringLiteral("Hnizdo")).toString();
            race.savedAt = SqlValues::dateTimeOr0(q.value(QStringLiteral("Ulozeno")).toString());
            race.autostartKart = q.value(QStringLiteral("Generace")).toInt();
            race.priceUnits = q.value(QStringLiteral("Placeno")).toLongLong();
        }
        QList<Ms> laps;
        laps.reserve(RaceData::kMaxKart);
        // The lap columns are found by the name of lap 1's column, and karts 1..kMaxKart are then
        // read at the columns that follow it, so the layout has to keep them contiguous and in
        // kart order.
        const int firstLap = q.record().indexOf(TableLayouts::lapColumn(1));
        for (int kart = 1; kart <= RaceData::kMaxKart; ++kart)
            laps.append(SqlValues::timeOr0(q.value(firstLap + kart - 1).toString()));
        // Rows come in Pocitadlo order, so the list at index i holds the times of lap i.
        race.laps.append(laps);
    }
    if (first) {
        setError(error, QStringLiteral("Závod tohoto čísla nebyl v databázi nalezen"));
        return false;
    }
    *out = race;
    return true;
}

bool RaceArchive::loadRacePits(const QString &raceId, const QString &monthTable, QList<PitEvent> *out, QString *error)
{
    // The PIT table name is derived from the month table, and that derived name is what gets
    // checked.
    const QString table = TableNames::pitTableName(monthTable);
    if (!checkTable(table, error))
        return false;
    QSqlQuery q(m_db.database());
    if (!m_db.exec(QStringLiteral("SELECT Kara, Smer, Vjezd, Vyjezd, CisloPIT, Status, DosudKol, Rampa FROM ")
                + quoted(table) + QStringLiteral(" WHERE Cislo = ? ORDER BY Pocitadlo"),
            { raceId }, error, &q))
        return false;
    // *out is cleared only after the query has run, so a failed query leaves the caller's list
    // untouched; a race without pit stops gives an empty list and true.
    out->clear();
    while (q.next()) {
        PitEvent row;
        // Positions 0..7 follow the order of the SELECT list above, not the layout of the table.
        row.kart = q.value(0).toInt();
        row.direction = q.value(1).toString();
        row.entryTime = SqlValues::timeOr0(q.value(2).toString());
        row.exitTime = SqlValues::timeOr0(q.value(3).toString());
        row.visitNumber = q.value(4).toInt();
        row.status = q.value(5).toString();
        row.lapsSoFar = q.value(6).toInt();
        row.ramp = q.value(7).toInt();
        out->append(row);
    }
    return true;
}
