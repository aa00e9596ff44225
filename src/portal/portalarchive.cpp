/*
 * Reads the results site's data from a PostgreSQL archive; the queries use ?::date casts, DISTINCT
 * ON, md5 and string_agg. Each method prepares its SQL through run, binds its values to the ?
 * placeholders in order, and copies the rows into Portal structs by column index. The order of the
 * SELECT columns and the value() indexes must therefore change together. Lists of drives share one
 * column list, kDriveColumns, and one reader, driveOf. A failed query returns false with the
 * driver's error text.
 */
#include "portal/portalarchive.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace Portal;

namespace {

// Callers pass only a fixed SQL text, or one built from constants, plus values. Any user input
// therefore goes in as bound values, never into the SQL text.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error)
{
    // Forward-only must be set before exec. It lets the driver hand rows over as it reads them,
    // which suits callers that only step forward with next().
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

// ISO form (yyyy-MM-dd) is what the server's ?::date cast parses, whatever the client's locale.
QString dateText(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

// The columns every list of drives reads, in this order.
const char kDriveColumns[] = "r.track_code, r.track_name, r.race_id, r.race_date, r.race_number, k.kart, "
                             "k.driver_name, k.position, k.best_lap_ms";

// The indexes follow kDriveColumns: 0 to 4 come from the race, 5 to 8 from the kart. Reordering
// that constant means reordering these reads.
Drive driveOf(const QSqlQuery &q)
{
    Drive d;
    d.trackCode = q.value(0).toString();
    d.trackName = q.value(1).toString();
    d.raceId = q.value(2).toString();
    d.date = q.value(3).toDate();
    d.number = q.value(4).toInt();
    d.kart = q.value(5).toInt();
    d.driver = q.value(6).toString();
    d.position = q.value(7).toInt();
    d.lapMs = q.value(8).toInt();
    return d;
}

// A LIKE pattern that matches `text` anywhere, its wildcard characters taken literally.
QString containsPattern(const QString &text)
{
    // Each of \, % and _ gets a backslash, matching ESCAPE '\\' in search. For example, "a_b%"
    // becomes "%a\_b\%%". An empty text gives "%%", which matches every name.
    QString escaped;
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

} // namespace

PortalArchive::PortalArchive(QSqlDatabase db)
    : m_db(db)
{
}

bool PortalArchive::tracks(QList<Track> *out, QString *error)
{
    QSqlQuery q(m_db);
    // Grouping by installations lists a track once even when it has several installations; max()
    // picks one of their names. A track without races gets a count of 0 and a NULL date, which
    // reads as an invalid QDate.
    if (!run(q,
            QStringLiteral("SELECT i.track_code, max(i.track_name), "
                           "(SELECT count(*) FROM lapora_races r WHERE r.track_code = i.track_code), "
                           "(SELECT max(r.race_date) FROM lapora_races r WHERE r.track_code = i.track_code) "
                           "FROM lapora_installations i GROUP BY i.track_code ORDER BY i.track_code"),
            {}, error))
        return false;
    // The list is cleared only after the query ran, so a failure leaves the caller's list as it
    // was.
    out->clear();
    while (q.next()) {
        Track t;
        t.code = q.value(0).toString();
        // A blank or whitespace-only name falls back to the code.
        t.name = q.value(1).toString().trimmed();
        if (t.name.isEmpty())
            t.name = t.code;
        t.races = q.value(2).toInt();
        t.lastDay = q.value(3).toDate();
        out->append(t);
    }
    return true;
}

bool PortalArchive::days(const QString &track, QList<Day> *out, bool *found, QString *error)
{
    QSqlQuery known(m_db);
    // This first query tells an unknown track (found false) apart from a known track with no races
    // (found true, empty list).
    if (!run(
            known, QStringLiteral("SELECT 1 FROM lapora_installations WHERE track_code = ? LIMIT 1"), { track }, error))
        return false;
    *found = known.next();
    // Cleared before the second query, so if that query fails the list is left empty.
    out->clear();
    if (!*found)
        return true;
    QSqlQuery q(m_db);
    // Only the 1000 newest days are returned.
    if (!run(q,
            QStringLiteral("SELECT race_date, count(*) FROM lapora_races WHERE track_code = ? "
                           "GROUP BY race_date ORDER BY race_date DESC LIMIT 1000"),
            { track }, error))
        return false;
    while (q.next())
        out->append({ q.value(0).toDate(), q.value(1).toInt() });
    return true;
}

bool PortalArchive::races(const QString &track, const QDate &date, QList<RaceRow> *out, QString *error)
{
    QSqlQuery q(m_db);
    // The date goes in as text and is cast on the server. min() skips zero laps; when no kart has
    // one it is NULL, read as 0. The winner is the driver with the lowest position, ties broken by
    // the lower kart number.
    if (!run(q,
            QStringLiteral("SELECT r.race_id, r.race_number, r.start_at, r.end_at, "
                           "(SELECT count(*) FROM lapora_karts k WHERE k.race_key = r.race_key), "
                           "(SELECT min(k.best_lap_ms) FROM lapora_karts k WHERE k.race_key = r.race_key "
                           "AND k.best_lap_ms > 0), "
                           "(SELECT k.driver_name FROM lapora_karts k WHERE k.race_key = r.race_key "
                           "ORDER BY k.position, k.kart LIMIT 1) "
                           "FROM lapora_races r WHERE r.track_code = ? AND r.race_date = ?::date "
                           "ORDER BY r.start_at, r.race_number, r.race_id"),
            { track, dateText(date) }, error))
        return false;
    out->clear();
    while (q.next()) {
        RaceRow r;
        r.raceId = q.value(0).toString();
        r.number = q.value(1).toInt();
        r.start = q.value(2).toDateTime();
        r.end = q.value(3).toDateTime();
        r.karts = q.value(4).toInt();
        r.bestLapMs = q.value(5).toInt();
        r.winner = q.value(6).toString();
        out->append(r);
    }
    return true;
}

bool PortalArchive::race(const QString &track, const QString &raceId, Race *out, bool *found, QString *error)
{
    // Found through the key of (installation, race id): the track's installations are few.
    QSqlQuery head(m_db);
    // track is bound twice because there are two placeholders. When the same race id was uploaded
    // more than once, the newest upload wins, and among equal times the highest race_key.
    if (!run(head,
            QStringLiteral("SELECT race_key, track_code, track_name, race_id, race_number, revision, race_date, "
                           "start_at, end_at, lap_length_m FROM lapora_races WHERE race_id = ? AND track_code = ? "
                           "AND installation_id IN (SELECT installation_id FROM lapora_installations "
                           "WHERE track_code = ?) ORDER BY uploaded_at DESC, race_key DESC LIMIT 1"),
            { raceId, track, track }, error))
        return false;
    *found = head.next();
    if (!*found)
        return true;
    // This key ties the kart, lap and pit rows to the copy chosen above.
    const qint64 key = head.value(0).toLongLong();
    Race r;
    r.trackCode = head.value(1).toString();
    r.trackName = head.value(2).toString();
    r.raceId = head.value(3).toString();
    r.number = head.value(4).toInt();
    r.revision = head.value(5).toInt();
    r.date = head.value(6).toDate();
    r.start = head.value(7).toDateTime();
    r.end = head.value(8).toDateTime();
    r.lapLengthM = head.value(9).toInt();

    QSqlQuery karts(m_db);
    if (!run(karts,
            QStringLiteral("SELECT kart, driver_name, position, laps, total_ms, best_lap_ms, best_lap, average_lap_ms "
                           "FROM lapora_karts WHERE race_key = ? ORDER BY position, kart"),
            { key }, error))
        return false;
    while (karts.next()) {
        Kart k;
        k.kart = karts.value(0).toInt();
        k.driver = karts.value(1).toString();
        k.position = karts.value(2).toInt();
        k.laps = karts.value(3).toInt();
        k.totalMs = karts.value(4).toLongLong();
        k.bestLapMs = karts.value(5).toInt();
        k.bestLap = karts.value(6).toInt();
        k.averageLapMs = karts.value(7).toInt();
        r.karts.append(k);
    }

    QSqlQuery laps(m_db);
    if (!run(laps, QStringLiteral("SELECT kart, lap, lap_ms FROM lapora_laps WHERE race_key = ? ORDER BY kart, lap"),
            { key }, error))
        return false;
    while (laps.next()) {
        const int kart = laps.value(0).toInt();
        const int lap = laps.value(1).toInt();
        // Lap numbers outside 0..100000 are skipped, so a bad row cannot make the resize below
        // negative or huge.
        if (lap < 0 || lap > 100000)
            continue;
        // A linear search over the race's karts. Laps of a kart missing from lapora_karts are
        // dropped.
        for (Kart &k : r.karts) {
            if (k.kart != kart)
                continue;
            // The list grows with zeros up to the lap number. For example, laps 1 and 3 alone give
            // [0, ms1, 0, ms3].
            if (k.lapMs.size() <= lap)
                k.lapMs.resize(lap + 1, 0);
            k.lapMs[lap] = laps.value(2).toInt();
            break;
        }
    }

    QSqlQuery pits(m_db);
    if (!run(pits,
            QStringLiteral("SELECT event, kart, direction, visit_number, entry_time, exit_time, laps_so_far, status "
                           "FROM lapora_pits WHERE race_key = ? ORDER BY event"),
            { key }, error))
        return false;
    while (pits.next()) {
        Pit p;
        p.event = pits.value(0).toInt();
        p.kart = pits.value(1).toInt();
        p.direction = pits.value(2).toString();
        p.visit = pits.value(3).toInt();
        p.entry = pits.value(4).toTime();
        p.exit = pits.value(5).toTime();
        p.lapsSoFar = pits.value(6).toInt();
        p.status = pits.value(7).toString();
        r.pits.append(p);
    }
    *out = r;
    return true;
}

bool PortalArchive::search(const QString &folded, int limit, QList<Drive> *out, QString *error)
{
    QSqlQuery q(m_db);
    // %1 is filled from the constant column list before prepare. The pattern and the limit are
    // bound values.
    if (!run(q,
            QStringLiteral("SELECT %1 FROM lapora_karts k JOIN lapora_races r ON r.race_key = k.race_key "
                           "WHERE k.driver_search LIKE ? ESCAPE '\\' "
                           "ORDER BY r.race_date DESC, r.start_at DESC, r.race_key DESC, k.position LIMIT ?")
                .arg(QLatin1String(kDriveColumns)),
            { containsPattern(folded), limit }, error))
        return false;
    out->clear();
    while (q.next())
        out->append(driveOf(q));
    return true;
}

bool PortalArchive::bestLaps(
    const QString &track, const QDate &from, const QDate &to, int limit, QList<Drive> *out, QString *error)
{
    QSqlQuery q(m_db);
    // BETWEEN includes both ends. best_lap_ms > 0 leaves out karts with no whole lap. Equal laps
    // are ordered by the earlier race, then the lower kart number.
    if (!run(q,
            QStringLiteral("SELECT %1 FROM lapora_karts k JOIN lapora_races r ON r.race_key = k.race_key "
                           "WHERE r.track_code = ? AND r.race_date BETWEEN ?::date AND ?::date "
                           "AND k.best_lap_ms > 0 "
                           "ORDER BY k.best_lap_ms, r.race_date, r.start_at, k.kart LIMIT ?")
                .arg(QLatin1String(kDriveColumns)),
            { track, dateText(from), dateText(to), limit }, error))
        return false;
    out->clear();
    while (q.next())
        out->append(driveOf(q));
    return true;
}

bool PortalArchive::top10(const QString &track, QList<Drive> *out, QString *error)
{
    QSqlQuery q(m_db);
    // Uses its own column order rather than kDriveColumns. raceId stays empty, and the entry's
    // rank goes into position.
    if (!run(q,
            QStringLiteral("SELECT i.track_code, t.track_name, t.race_date, t.race_number, t.kart, t.driver_name, "
                           "t.rank, t.lap_ms FROM lapora_top10 t "
                           "JOIN lapora_installations i ON i.installation_id = t.installation_id "
                           "WHERE i.track_code = ? AND t.active AND t.lap_ms > 0 "
                           "ORDER BY t.lap_ms, t.rank, t.entry LIMIT 10"),
            { track }, error))
        return false;
    out->clear();
    while (q.next()) {
        Drive d;
        d.trackCode = q.value(0).toString();
        d.trackName = q.value(1).toString();
        d.date = q.value(2).toDate();
        d.number = q.value(3).toInt();
        d.kart = q.value(4).toInt();
        d.driver = q.value(5).toString();
        d.position = q.value(6).toInt();
        d.lapMs = q.value(7).toInt();
        out->append(d);
    }
    return true;
}

bool PortalArchive::trackRecords(QList<Drive> *out, QString *error)
{
    QSqlQuery q(m_db);
    if (!run(q,
            QStringLiteral("SELECT DISTINCT ON (r.track_code) %1 FROM lapora_karts k "
                           "JOIN lapora_races r ON r.race_key = k.race_key WHERE k.best_lap_ms > 0 "
                           "ORDER BY r.track_code, k.best_lap_ms, r.race_date, r.start_at")
                .arg(QLatin1String(kDriveColumns)),
            {}, error))
        return false;
    out->clear();
    while (q.next())
        out->append(driveOf(q));
    return true;
}

bool PortalArchive::changeKey(QString *out, QString *error)
{
    QSqlQuery q(m_db);
    // Joins three parts with '/': the newest upload time and the race count; an md5 over every
    // installation's id, code and name; an md5 over the TOP 10 fields. The coalesces stop an empty
    // table or a NULL field from turning the whole text NULL. With no races, for example, the
    // first part reads "/0".
    if (!run(q,
            QStringLiteral(
                "SELECT (SELECT coalesce(max(uploaded_at)::text, '') || '/' || count(*) FROM lapora_races) "
                "|| '/' || (SELECT coalesce(md5(string_agg(installation_id::text || track_code || track_name, ',' "
                "ORDER BY installation_id)), '') FROM lapora_installations) "
                "|| '/' || (SELECT coalesce(md5(string_agg(installation_id::text || entry || active "
                "|| coalesce(lap_ms, 0) || driver_name || coalesce(rank, 0), ',' ORDER BY installation_id, entry)), "
                "'') FROM lapora_top10)"),
            {}, error))
        return false;
    // An aggregate-only SELECT gives one row, but an empty result is still reported as an error
    // rather than read.
    if (!q.next()) {
        if (error)
            *error = QStringLiteral("no answer");
        return false;
    }
    *out = q.value(0).toString();
    return true;
}
