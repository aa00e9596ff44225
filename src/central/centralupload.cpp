/*
 * Copies races and the TOP 10 from the local archive to the central PostgreSQL archive. send()
 * loads the race named by one outbox entry and reshapes its laps into per-kart rows through
 * kartRows(). It then writes the race row, karts, laps and pits in one server transaction and
 * removes the outbox entry only after the commit. The race row is an upsert guarded by revision,
 * so whether RETURNING yields a row tells whether anything is to be written. sendPending() walks
 * the outbox through send(), and sendTop10IfChanged() replaces the server's TOP 10 when a hash of
 * the local rows differs from the hash last sent.
 */
#include "central/centralupload.h"

#include "central/centralconnection.h"
#include "common/drivername.h"
#include "common/searchtext.h"
#include "race/racedata.h"
#include "race/standings.h"
#include "store/racearchive.h"
#include "store/sqlvalues.h"
#include "store/tablenames.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

using namespace lapora;

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Prefers the server's own message and falls back to Qt's combined text when the driver gave none.
QString errorText(const QSqlError &e)
{
    const QString text = e.databaseText().trimmed();
    return text.isEmpty() ? e.text().trimmed() : text;
}

// One prepared statement on the server with its values bound in order.
bool exec(QSqlDatabase db, const QString &sql, const QVariantList &values, QString *error, QSqlQuery *result = nullptr)
{
    // Without a result pointer, a local query is used and its rows are dropped when it goes out of
    // scope.
    QSqlQuery local(db);
    QSqlQuery &q = result ? *result : local;
    // The caller's query is replaced by a fresh one on db, so the rows the caller reads afterwards
    // come from this statement.
    if (result)
        q = QSqlQuery(db);
    if (!q.prepare(sql)) {
        setError(error, errorText(q.lastError()));
        return false;
    }
    // Values are bound by position, so their order must follow the "?" marks in sql.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        setError(error, errorText(q.lastError()));
        return false;
    }
    return true;
}

// A PostgreSQL array literal of integers: "{1,2,3}".
template <typename List> QString intArray(const List &values)
{
    QString text;
    // The reserve is only a size estimate; the text grows past it when needed.
    text.reserve(values.size() * 6 + 2);
    text += u'{';
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            text += u',';
        text += QString::number(values[i]);
    }
    text += u'}';
    return text;
}

// Ten-thousandths as an exact decimal text: 1234500 -> "123.4500".
QString priceText(qint64 units)
{
    const bool negative = units < 0;
    // The magnitude is taken as -(units + 1) + 1 so that the most negative qint64 is never negated
    // directly. For example, -1234500 gives magnitude 1234500 and the text "-123.4500", and 5
    // gives "0.0005".
    const quint64 magnitude = negative ? quint64(-(units + 1)) + 1 : quint64(units);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 10000) + u'.'
        + QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

// An array literal of texts: every element quoted, '"' and '\\' escaped.
QString textArray(const QStringList &values)
{
    QString text = QStringLiteral("{");
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            text += u',';
        QString element = values.at(i);
        // Backslashes are escaped first, so the backslashes added for quotes are not doubled
        // again. For example, a"b becomes "a\"b" in the literal.
        element.replace(u'\\', QLatin1String("\\\\"));
        element.replace(u'"', QLatin1String("\\\""));
        text += u'"' + element + u'"';
    }
    return text + u'}';
}

// An array literal of integers in which 0 stands for "none" (NULL).
QString intArrayOrNull(const QList<qint64> &values)
{
    QString text = QStringLiteral("{");
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            text += u',';
        // For example, {90500, 0, 88123} becomes "{90500,NULL,88123}", so a kart without a best
        // lap gets NULL in the column.
        text += values.at(i) ? QString::number(values.at(i)) : QStringLiteral("NULL");
    }
    return text + u'}';
}

QVariant intOrNull(const QVariant &value)
{
    bool ok = false;
    // A value that does not convert to an int, such as an empty text or a null, becomes a typed
    // NULL int instead of 0.
    const int number = value.toInt(&ok);
    return ok ? QVariant(number) : QVariant(QMetaType::fromType<int>());
}

// Qt's SQL drivers send a null QString as NULL; a text column of ours holds "" instead.
QString text(const QString &value)
{
    // This turns a null QString into an empty one so that the driver writes "" and not NULL.
    return value.isNull() ? QStringLiteral("") : value;
}

QVariant textOrNull(const QString &text)
{
    // Empty text becomes a typed NULL, which is used for optional date and time columns that
    // cannot take "".
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// The version the race was stored by: "User,1.4.2" -> "1.4.2".
QString versionOf(const QString &stored)
{
    // Text with no comma is returned whole.
    const qsizetype comma = stored.indexOf(u',');
    return comma < 0 ? stored : stored.mid(comma + 1);
}

// Parallel lists: the first group holds one element per kart that is written, and lapKarts,
// lapNumbers and lapTimes hold one element per recorded lap. Each list is sent as one array for
// unnest, so lists of the same group must keep the same length and order.
struct KartRows {
    QList<int> karts, positions, laps;
    QList<qint64> totals;
    QStringList names, searches;
    QList<qint64> bestLaps, bestLapNumbers, averages;
    QList<int> lapKarts, lapNumbers, lapTimes;
};

KartRows kartRows(const RaceArchive::StoredRace &race)
{
    // The stored lap table is loaded into a RaceData so that Standings can compute positions and
    // statistics from it.
    auto data = std::make_unique<RaceData>();
    // Rows past RaceData::kMaxLap are ignored, and so are karts past kMaxKart or past the width of
    // a row. Times of 0 or less are not set.
    const int lapRows = std::min(int(race.laps.size()), RaceData::kMaxLap + 1);
    for (int lap = 0; lap < lapRows; ++lap)
        for (int kart = 1; kart <= RaceData::kMaxKart && kart <= race.laps.at(lap).size(); ++kart)
            if (const Ms t = race.laps.at(lap).at(kart - 1); t > 0)
                data->setLap(lap, kart, t);
    const Standings standings(*data, race.autostartKart);
    const QStringList names = DriverName::namesFromText(race.driverNames);

    KartRows rows;
    for (const StandingRow &row : standings.byLapsAndTime(false, true, GapStyle::Thousandths)) {
        const KartStats &stats = standings.kart(row.kart);
        // A kart that neither is on the track nor has laps is left out of the upload.
        if (!stats.onTrack && !stats.hasLaps)
            continue;
        // A kart with no name in the text gets a null name, which textArray writes as "".
        const QString name = row.kart - 1 < names.size() ? names.at(row.kart - 1).trimmed() : QString();
        rows.karts.append(row.kart);
        rows.positions.append(row.position);
        rows.laps.append(stats.validLaps);
        rows.totals.append(stats.totalTime);
        rows.names.append(name);
        rows.searches.append(SearchText::folded(name));
        int bestLap = 0;
        // The best lap number is the first lap from 1 upward whose time equals stats.bestLap, so
        // lap 0 is never named as best. When no lap matches, both the number and the time stay 0
        // and are sent as NULL.
        for (int lap = 1; lap < lapRows; ++lap) {
            const Ms t = data->lap(lap, row.kart);
            if (t > 0 && t == stats.bestLap) {
                bestLap = lap;
                break;
            }
        }
        rows.bestLapNumbers.append(bestLap);
        rows.bestLaps.append(bestLap ? stats.bestLap : 0);
        // A kart with no valid laps sends NULL as its average instead of whatever averageLap
        // holds.
        rows.averages.append(stats.validLaps ? stats.averageLap : 0);
        // Unlike the best-lap search, this loop starts at lap 0, so every lap time above zero is
        // uploaded.
        for (int lap = 0; lap < lapRows; ++lap)
            if (const Ms t = data->lap(lap, row.kart); t > 0) {
                rows.lapKarts.append(row.kart);
                rows.lapNumbers.append(lap);
                rows.lapTimes.append(int(t));
            }
    }
    return rows;
}

} // namespace

CentralUpload::CentralUpload(RaceArchive &local, CentralConnection &server, const Identity &identity)
    : m_local(local)
    , m_server(server)
    , m_identity(identity)
{
}

bool CentralUpload::registerInstallation(QString *error)
{
    // Without a track code nothing is written; the same trimmed code is stored with every race.
    if (m_identity.trackCode.trimmed().isEmpty()) {
        setError(error, QStringLiteral("Není zadán kód trati."));
        return false;
    }
    // An upsert keyed by installation_id, so reconnecting updates this installation's single row
    // instead of adding another.
    return exec(m_server.database(),
        QStringLiteral("INSERT INTO lapora_installations (installation_id, track_code, track_name, program_version) "
                       "VALUES (?::uuid, ?, ?, ?) ON CONFLICT (installation_id) DO UPDATE SET "
                       "track_code = EXCLUDED.track_code, track_name = EXCLUDED.track_name, "
                       "program_version = EXCLUDED.program_version"),
        { m_identity.installationId, m_identity.trackCode.trimmed(), text(m_identity.trackName.trimmed()),
            text(m_identity.programVersion) },
        error);
}

CentralUpload::Result CentralUpload::send(const CentralOutbox::Entry &entry, QString *error)
{
    // The race as the local archive holds it now (its latest revision).
    const QString table = m_local.monthTableHolding(entry.raceId);
    // When the month table or the race is missing, and no error explains why, the race left the
    // local archive: its outbox entry is dropped and NotStored tells the caller nothing was sent.
    RaceArchive::StoredRace race;
    QList<PitEvent> pits;
    QString why;
    if (!m_local.tableFileExists(table) || (!m_local.raceExists(entry.raceId, table, &why) && why.isEmpty())) {
        CentralOutbox::remove(m_local.database(), entry.raceId, entry.revision);
        return Result::NotStored;
    }
    // An error from raceExists, loadRace or loadRacePits leaves the entry in the outbox and fails
    // before any transaction is opened on the server.
    if (!why.isEmpty() || !m_local.loadRace(entry.raceId, table, &race, &why)
        || !m_local.loadRacePits(entry.raceId, table, &pits, &why)) {
        setError(error, QStringLiteral("Místní archiv: ") + why);
        return Result::Failed;
    }
    const KartRows rows = kartRows(race);

    QSqlDatabase db = m_server.database();
    if (!db.transaction()) {
        setError(error, errorText(db.lastError()));
        return Result::Failed;
    }
    auto fail = [&] {
        db.rollback();
        return Result::Failed;
    };

    // For example, a race from 23:30 to 00:20 has end < start, so a day is added and it ends 50
    // minutes after its start.
    const DateTimeMs startAt = race.raceDate + race.start;
    // A race that ran past midnight ends on the next day.
    const DateTimeMs endAt = race.raceDate + race.end + (race.end < race.start ? kMsPerDay : 0);
    // The upsert updates only when the stored revision is lower, and it returns race_key only for
    // an inserted or updated row. The caller's query is filled through exec, so its row can be
    // read below.
    QSqlQuery upsert(db);
    if (!exec(db,
            QStringLiteral(
                "INSERT INTO lapora_races (installation_id, track_code, race_id, revision, race_number, race_date, "
                "start_at, end_at, cool_down_ms, virtual_duration_ms, race_laps, lap_length_m, track_name, "
                "autostart_kart, price, currency, note, program_version, saved_at) "
                "VALUES (?::uuid, ?, ?, ?, ?, ?::date, ?::timestamp, ?::timestamp, ?, ?, ?::numeric, ?, ?, ?, "
                "?::numeric, ?, ?, ?, ?::timestamp) "
                "ON CONFLICT (installation_id, race_id) DO UPDATE SET track_code = EXCLUDED.track_code, "
                "revision = EXCLUDED.revision, race_number = EXCLUDED.race_number, race_date = EXCLUDED.race_date, "
                "start_at = EXCLUDED.start_at, end_at = EXCLUDED.end_at, cool_down_ms = EXCLUDED.cool_down_ms, "
                "virtual_duration_ms = EXCLUDED.virtual_duration_ms, race_laps = EXCLUDED.race_laps, "
                "lap_length_m = EXCLUDED.lap_length_m, track_name = EXCLUDED.track_name, "
                "autostart_kart = EXCLUDED.autostart_kart, price = EXCLUDED.price, currency = EXCLUDED.currency, "
                "note = EXCLUDED.note, program_version = EXCLUDED.program_version, saved_at = EXCLUDED.saved_at, "
                "uploaded_at = now() "
                "WHERE lapora_races.revision < EXCLUDED.revision "
                "RETURNING race_key"),
            { m_identity.installationId, m_identity.trackCode.trimmed(), race.raceId, entry.revision, race.raceNumber,
                SqlValues::date(race.raceDate), SqlValues::dateTime(startAt), SqlValues::dateTime(endAt),
                qlonglong(race.coolDown), qlonglong(race.virtualDuration), QString::number(race.raceLaps, 'f', 2),
                race.lapLength, text(race.trackName), race.autostartKart, priceText(race.priceUnits),
                text(race.currency), text(race.nest), text(versionOf(race.version)),
                textOrNull(race.savedAt ? SqlValues::dateTime(race.savedAt) : QString()) },
            error, &upsert))
        return fail();
    // No row came back, so the transaction has written nothing; it is committed, and the entry
    // leaves the outbox because the server already holds this revision or a newer one.
    if (!upsert.next()) {
        // The server holds this revision or a newer one already.
        if (!db.commit()) {
            setError(error, errorText(db.lastError()));
            return fail();
        }
        if (m_stopAfterServerCommit)
            return Result::AlreadyThere;
        CentralOutbox::remove(m_local.database(), entry.raceId, entry.revision, error);
        return Result::AlreadyThere;
    }
    // race_key ties the child rows to this race, for a new row as well as for an updated one.
    const qlonglong raceKey = upsert.value(0).toLongLong();

    // All child rows of the race are deleted before the new ones are inserted, so a newer revision
    // replaces the karts, laps and pits as a whole. Karts and laps go in as one statement each,
    // with array literals bound as text and cast, and unnest expands them into rows. The order of
    // the arrays must match the column list.
    const bool ok = exec(db, QStringLiteral("DELETE FROM lapora_laps WHERE race_key = ?"), { raceKey }, error)
        && exec(db, QStringLiteral("DELETE FROM lapora_karts WHERE race_key = ?"), { raceKey }, error)
        && exec(db, QStringLiteral("DELETE FROM lapora_pits WHERE race_key = ?"), { raceKey }, error)
        && exec(db,
            QStringLiteral("INSERT INTO lapora_karts (race_key, kart, driver_name, driver_search, position, laps, "
                           "total_ms, best_lap_ms, best_lap, average_lap_ms) "
                           "SELECT ?, u.* FROM unnest(?::smallint[], ?::text[], ?::text[], ?::smallint[], "
                           "?::integer[], ?::bigint[], ?::integer[], ?::integer[], ?::integer[]) AS u"),
            { raceKey, intArray(rows.karts), textArray(rows.names), textArray(rows.searches), intArray(rows.positions),
                intArray(rows.laps), intArray(rows.totals), intArrayOrNull(rows.bestLaps),
                intArrayOrNull(rows.bestLapNumbers), intArrayOrNull(rows.averages) },
            error)
        && exec(db,
            QStringLiteral("INSERT INTO lapora_laps (race_key, kart, lap, lap_ms) "
                           "SELECT ?, u.* FROM unnest(?::smallint[], ?::integer[], ?::integer[]) AS u"),
            { raceKey, intArray(rows.lapKarts), intArray(rows.lapNumbers), intArray(rows.lapTimes) }, error);
    // Any failed statement rolls the whole race back, so the server keeps the previous revision,
    // or nothing.
    if (!ok)
        return fail();
    // Events are numbered from 1 in the order loadRacePits returned them; entry and exit times of
    // 0 are written as NULL.
    for (int i = 0; i < pits.size(); ++i) {
        const PitEvent &p = pits.at(i);
        if (!exec(db,
                QStringLiteral(
                    "INSERT INTO lapora_pits (race_key, event, kart, direction, visit_number, entry_time, "
                    "exit_time, laps_so_far, status, ramp) VALUES (?, ?, ?, ?, ?, ?::time, ?::time, ?, ?, ?)"),
                { raceKey, i + 1, p.kart, text(p.direction), p.visitNumber,
                    textOrNull(p.entryTime ? SqlValues::time(p.entryTime) : QString()),
                    textOrNull(p.exitTime ? SqlValues::time(p.exitTime) : QString()), p.lapsSoFar, text(p.status),
                    p.ramp },
                error))
            return fail();
    }
    if (!exec(db, QStringLiteral("UPDATE lapora_installations SET last_upload = now() WHERE installation_id = ?::uuid"),
            { m_identity.installationId }, error))
        return fail();
    if (!db.commit()) {
        setError(error, errorText(db.lastError()));
        return fail();
    }
    // For the tests, this leaves the entry in the outbox as if the program had been killed right
    // after the commit.
    if (m_stopAfterServerCommit)
        return Result::Sent;
    // After the server's commit: a failure here only means the race is sent once more.
    CentralOutbox::remove(m_local.database(), entry.raceId, entry.revision, error);
    return Result::Sent;
}

int CentralUpload::sendPending(int limit, bool *failed, QString *error)
{
    *failed = false;
    // The count covers every entry that did not fail, including AlreadyThere and NotStored,
    // because those entries left the outbox as well. failed must point to a bool, since it is
    // written unconditionally.
    int done = 0;
    QString why;
    const QList<CentralOutbox::Entry> entries = CentralOutbox::pending(m_local.database(), limit, &why);
    if (!why.isEmpty()) {
        setError(error, QStringLiteral("Místní archiv: ") + why);
        *failed = true;
        return 0;
    }
    for (const CentralOutbox::Entry &entry : entries) {
        // The loop stops at the first failure, so later entries wait and the outbox order is kept.
        if (send(entry, error) == Result::Failed) {
            *failed = true;
            break;
        }
        ++done;
    }
    return done;
}

bool CentralUpload::sendTop10IfChanged(QString *error)
{
    StoreDatabase &local = m_local.database();
    // Without a local top10 table there is nothing to send, and this counts as success.
    if (!local.tableExists(TableNames::top10()))
        return true;
    QSqlQuery q(local.database());
    QString why;
    if (!local.exec(QStringLiteral("SELECT Pocitadlo, Trat, Datum, Aktivni, Poradi, Posloupnost, Kara, Cas, Jmeno "
                                   "FROM top10 ORDER BY Pocitadlo"),
            {}, &why, &q)) {
        setError(error, QStringLiteral("Místní archiv: ") + why);
        return false;
    }
    QList<QVariantList> rows;
    // The hash covers the installation id and every bound value. A 0x1f separator follows each
    // value and a 0x1e separator follows each row, so ["ab","c"] and ["a","bc"] hash differently.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(m_identity.installationId.toUtf8());
    while (q.next()) {
        const QString date = q.value(2).toString();
        const Ms lap = SqlValues::timeOr0(q.value(7).toString());
        const QString active = q.value(3).toString().trimmed().toLower();
        // Only the first ten characters of the date are sent. Any Aktivni value except "ne" (after
        // trimming and lower-casing) counts as active, including an empty one, and a lap time of 0
        // becomes NULL.
        QVariantList values { q.value(0).toInt(), text(q.value(1).toString()), textOrNull(date.left(10)),
            active != QLatin1String("ne"), intOrNull(q.value(4)), intOrNull(q.value(5)), intOrNull(q.value(6)),
            lap ? QVariant(qlonglong(lap)) : QVariant(QMetaType::fromType<qlonglong>()), text(q.value(8).toString()) };
        for (const QVariant &v : values)
            digest.addData(QByteArray(v.toString().toUtf8() + '\x1f'));
        digest.addData("\x1e");
        rows.append(values);
    }
    const QString hash = QString::fromLatin1(digest.result().toHex());
    // An unchanged table needs no transaction on the server.
    if (CentralOutbox::value(local, QStringLiteral("top10_sent")) == hash)
        return true;

    QSqlDatabase db = m_server.database();
    if (!db.transaction()) {
        setError(error, errorText(db.lastError()));
        return false;
    }
    // The installation's old rows are deleted and all current rows inserted in one transaction, so
    // the server never shows half of a TOP 10.
    bool ok = exec(db, QStringLiteral("DELETE FROM lapora_top10 WHERE installation_id = ?::uuid"),
        { m_identity.installationId }, error);
    for (const QVariantList &values : rows) {
        if (!ok)
            break;
        QVariantList bound { m_identity.installationId };
        bound.append(values);
        ok = exec(db,
            QStringLiteral("INSERT INTO lapora_top10 (installation_id, entry, track_name, race_date, active, rank, "
                           "race_number, kart, lap_ms, driver_name) VALUES (?::uuid, ?, ?, ?::date, ?, ?, ?, ?, ?, ?)"),
            bound, error);
    }
    // When an exec failed, it already set the error; only a failed commit still needs its reason
    // set here.
    if (!ok || !db.commit()) {
        if (ok)
            setError(error, errorText(db.lastError()));
        db.rollback();
        return false;
    }
    // The hash is stored only after the commit, so a failed upload is tried again on the next
    // call.
    CentralOutbox::setValue(local, QStringLiteral("top10_sent"), hash);
    return true;
}
