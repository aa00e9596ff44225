/*
 * Answers a results-site request from its method and URL alone and returns a status, a content
 * type and an HTML or JSON body. answer() splits the address into a Request: decoded path
 * segments, an "api" flag and query parameters. route() checks every segment and parameter,
 * reopens the archive connection if it is down, rechecks the change key, and looks the request up
 * in the answer cache. On a miss, build() picks the page or API call from the segments, asks
 * PortalArchive, and renders the data with PortalPages or PortalJson. A 503 answer drops the
 * connection instead of being cached.
 */
#include "portal/portalsite.h"

#include "common/searchtext.h"
#include "portal/portalarchive.h"
#include "portal/portaljson.h"
#include "portal/portalpages.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrl>

// Warnings about a lost archive and failed queries are logged under this category.
Q_LOGGING_CATEGORY(lcPortal, "lapora.portal")

using namespace Portal;

namespace {

// Every answer, error pages included, carries one of these two types, chosen by whether the path
// began with "api".
const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");
const QByteArray kJson = QByteArrayLiteral("application/json; charset=utf-8");

// A failure found while answering: the status and the customer's words.
struct Failure {
    // Zero means no failure; answer() tests this field as a flag.
    int status = 0;
    QString message;
};

QDate parsedDate(const QString &text)
{
    // Only the exact ten-character form gets past this check, so "2024-5-1" is refused here.
    // "2024-02-30" passes the shape but yields an invalid QDate from fromString.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return QDate();
    return QDate::fromString(text, Qt::ISODate);
}

} // namespace

// The parsed address shared by route() and build(). Because a repeated parameter is refused,
// params holds at most one value per name.
struct PortalSite::Request {
    bool api = false;
    QStringList segments; // decoded, without the leading "api"
    QHash<QString, QString> params;
    Failure failure; // set when the address itself cannot be read
    QString cacheKey;

    // Gives an empty string for a missing parameter, so the isEmpty() checks in build() treat an
    // absent parameter and an empty one alike.
    QString param(const QString &name) const { return params.value(name); }
    bool has(const QString &name) const { return params.contains(name); }
};

PortalSite::PortalSite(const QString &conninfo)
    : m_conninfo(conninfo)
{
}

PortalSite::~PortalSite() = default;

bool PortalSite::isTrackCode(const QString &text)
{
    // With Unicode properties, \w admits letters and digits of any script and the underscore. The
    // hyphen is added, and the length is 1 to 32.
    static const QRegularExpression code(
        QStringLiteral("^[\\w-]{1,32}$"), QRegularExpression::UseUnicodePropertiesOption);
    return code.match(text).hasMatch();
}

bool PortalSite::isRaceId(const QString &text)
{
    // Unlike track codes, race ids are limited to ASCII letters, digits, "_" and "-", 1 to 40
    // characters.
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9_-]{1,40}$"));
    return id.match(text).hasMatch();
}

bool PortalSite::isName(const QString &text)
{
    // The length limit counts UTF-16 units. A double hyphen is refused even though single hyphens
    // are allowed.
    if (text.size() > kNameMaxLength || text.contains(QStringLiteral("--")))
        return false;
    for (QChar c : text) {
        // Combining marks are admitted so that names typed with decomposed accents pass as well as
        // precomposed ones. Both the straight and the typographic apostrophe are accepted.
        if (c.isLetterOrNumber() || c.isMark() || c == u' ' || c == u'.' || c == u'-' || c == u'\'' || c == u'’')
            continue;
        return false;
    }
    // An empty text passes; build() decides separately whether an empty search is acceptable.
    return true;
}

bool PortalSite::open(QString *error)
{
    // The archive is dropped first, so isOpen() stays false if anything below fails.
    m_archive.reset();
    m_connection.close();
    // The clock starts before the attempt, so a failed attempt also starts route()'s two-second
    // wait before the next try.
    m_lastOpenAttempt.start();
    if (!m_connection.open(m_conninfo, error))
        return false;
    // The site only reads: the session refuses every write, whatever role it logged in with, and
    // no query may hold the connection for long.
    QSqlQuery q(m_connection.database());
    // If either setting fails, the connection is closed rather than used without them.
    if (!q.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"))
        || !q.exec(QStringLiteral("SET statement_timeout = 15000"))) {
        if (error)
            *error = QStringLiteral("cannot make the session read-only");
        m_connection.close();
        return false;
    }
    m_archive = std::make_unique<PortalArchive>(m_connection.database());
    // Clearing the stored key and invalidating the timer makes the next checkChangeKey() read the
    // key from the new session.
    m_changeKey.clear();
    m_keyChecked.invalidate();
    return true;
}

bool PortalSite::isOpen() const
{
    // Open means an archive object exists. dropConnection() and a failed open() both leave it
    // null.
    return m_archive != nullptr;
}

void PortalSite::dropConnection()
{
    // After this, the next route() call tries open() again, subject to its two-second spacing.
    m_archive.reset();
    m_connection.close();
}

QDate PortalSite::today() const
{
    // A date set with setToday() overrides the clock; an invalid (default) date means the current
    // date.
    return m_today.isValid() ? m_today : QDate::currentDate();
}

bool PortalSite::checkChangeKey()
{
    // Within kKeyCheckMs (1000 ms) of the last successful read, the archive is not asked and the
    // cache is trusted.
    if (m_keyChecked.isValid() && m_keyChecked.elapsed() < kKeyCheckMs)
        return true;
    QString key;
    QString error;
    // Precondition: m_archive is non-null, which route() ensures before calling. A failed read
    // drops the connection so the next request reconnects.
    if (!m_archive->changeKey(&key, &error)) {
        qCWarning(lcPortal, "the archive does not answer: %s", qPrintable(error));
        dropConnection();
        return false;
    }
    m_keyChecked.start();
    // A different key means the archive changed, so every cached answer is discarded and the byte
    // count restarts at zero.
    if (key != m_changeKey) {
        m_changeKey = key;
        m_cache.clear();
        m_cacheBytes = 0;
    }
    return true;
}

PortalResponse PortalSite::answer(const QByteArray &method, const QUrl &url)
{
    Request request;
    // The path is split while still percent-encoded and each segment is decoded afterwards, so
    // "%2F" stays inside one segment. Empty segments are skipped, so "//trat//K1" reads like
    // "/trat/K1".
    const QString path = url.path(QUrl::FullyEncoded);
    QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    for (QString &s : segments)
        s = QUrl::fromPercentEncoding(s.toUtf8());
    // For example, "/api/race/K1/42" becomes api = true with segments [race, K1, 42].
    if (!segments.isEmpty() && segments.first() == QLatin1String("api")) {
        request.api = true;
        segments.removeFirst();
    }
    request.segments = segments;
    // Parameters as a form sends them ("+" for a space); a parameter given twice is refused.
    const QString query = url.query(QUrl::FullyEncoded);
    // A pair without "=" gets a null value, so "?jmeno" is present but empty.
    for (const QString &pair : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        QString name = pair.left(eq < 0 ? pair.size() : eq);
        QString value = eq < 0 ? QString() : pair.mid(eq + 1);
        // "+" becomes a space before percent-decoding, so "%2B" still decodes to a literal plus.
        name = QUrl::fromPercentEncoding(name.replace(u'+', u' ').toUtf8());
        value = QUrl::fromPercentEncoding(value.replace(u'+', u' ').toUtf8());
        // Parsing stops at the first repeat; the failure is reported only after the method check.
        if (request.params.contains(name)) {
            request.failure = { 400, QStringLiteral("Parametr %1 je zadán dvakrát.").arg(name) };
            break;
        }
        request.params.insert(name, value);
    }

    // The error body matches the request's kind: JSON for the API, an HTML page otherwise.
    auto fail = [&](int status, const QString &message) {
        return PortalResponse { status, request.api ? kJson : kHtml,
            request.api ? PortalJson::error(status, message) : PortalPages::error(status, message) };
    };
    // The method is checked first, so a POST with a repeated parameter gets 405, not 400.
    if (method != "GET" && method != "HEAD")
        return fail(405, QStringLiteral("Výsledky se jen čtou."));
    if (request.failure.status)
        return fail(request.failure.status, request.failure.message);
    return route(request);
}

PortalResponse PortalSite::route(const Request &request)
{
    auto fail = [&](int status, const QString &message) {
        return PortalResponse { status, request.api ? kJson : kHtml,
            request.api ? PortalJson::error(status, message) : PortalPages::error(status, message) };
    };
    // Everything a request names is checked before the archive is asked.
    const QStringList &s = request.segments;
    // The English and Czech parameter names are both checked whatever the request kind, so a value
    // build() never reads is still refused.
    for (const QString &name : { QStringLiteral("track"), QStringLiteral("trat") })
        if (request.has(name) && !isTrackCode(request.param(name)))
            return fail(400, QStringLiteral("Neplatný kód trati."));
    for (const QString &name : { QStringLiteral("date"), QStringLiteral("datum") })
        if (request.has(name) && !parsedDate(request.param(name)).isValid())
            return fail(400, QStringLiteral("Neplatné datum (RRRR-MM-DD)."));
    // Only the trimmed name is checked, so surrounding spaces are tolerated.
    for (const QString &name : { QStringLiteral("name"), QStringLiteral("jmeno") })
        if (request.has(name) && !isName(request.param(name).trimmed()))
            return fail(400,
                QStringLiteral("Jméno smí obsahovat jen písmena, číslice, mezery, tečku, "
                               "pomlčku a apostrof."));
    // Example: "/zavod/K1/42" has its track code checked here and its race id checked next.
    if (s.size() >= 2
        && (s[0] == QLatin1String("trat") || s[0] == QLatin1String("zavod") || s[0] == QLatin1String("race"))
        && !isTrackCode(s[1]))
        return fail(400, QStringLiteral("Neplatný kód trati."));
    if (s.size() == 3 && (s[0] == QLatin1String("zavod") || s[0] == QLatin1String("race")) && !isRaceId(s[2]))
        return fail(400, QStringLiteral("Neplatné číslo závodu."));
    // The third segment under "trat" is either the literal "nejlepsi" or a day, as in
    // "/trat/K1/2024-05-01".
    if (s.size() == 3 && s[0] == QLatin1String("trat") && s[2] != QLatin1String("nejlepsi")
        && !parsedDate(s[2]).isValid())
        return fail(400, QStringLiteral("Neplatné datum (RRRR-MM-DD)."));

    if (!m_archive) {
        // Opened again at most once in two seconds while the server is away.
        QString error;
        // While the archive is away, at most one reconnect is tried per two seconds; requests in
        // between get 503 without touching the database.
        if (m_lastOpenAttempt.isValid() && m_lastOpenAttempt.elapsed() < 2000)
            return fail(503, QStringLiteral("Archiv výsledků je nedostupný, zkuste to prosím za chvíli."));
        if (!open(&error)) {
            qCWarning(lcPortal, "cannot connect to the archive: %s", qPrintable(error));
            return fail(503, QStringLiteral("Archiv výsledků je nedostupný, zkuste to prosím za chvíli."));
        }
    }
    // A failed key read has already dropped the connection, so this request fails and the next one
    // reconnects.
    if (!checkChangeKey())
        return fail(503, QStringLiteral("Archiv výsledků je nedostupný, zkuste to prosím za chvíli."));

    // The cache key: the address as read, with the day a request without one is answered for.
    QStringList keys = request.params.keys();
    keys.sort();
    // Parameter names are sorted so their order in the URL does not matter. For example,
    // "/api/races?track=K1&date=2024-05-01" answered on 2024-05-02 keys as
    // "api/races?date=2024-05-01&track=K1&2024-05-02".
    QString key = (request.api ? QStringLiteral("api/") : QString()) + s.join(u'/') + u'?';
    for (const QString &k : keys)
        key += k + u'=' + request.params.value(k) + u'&';
    // The day is appended because answers that default to today, such as best laps, must not be
    // served from the cache after midnight.
    key += today().toString(Qt::ISODate);
    const auto cached = m_cache.constFind(key);
    if (cached != m_cache.constEnd()) {
        ++m_hits;
        return *cached;
    }
    ++m_misses;
    PortalResponse response = build(request);
    // A 503 from build() means a query failed. It is not cached, and the connection is dropped so
    // the next request reconnects.
    if (response.status == 503) {
        dropConnection();
    } else {
        // The cache is not trimmed entry by entry: it is emptied whole when this body would push
        // it past kCacheBytes (64 MiB).
        if (m_cacheBytes + response.body.size() > kCacheBytes) {
            m_cache.clear();
            m_cacheBytes = 0;
        }
        // The key is counted at two bytes per QChar, the size of its UTF-16 storage.
        m_cacheBytes += response.body.size() + key.size() * 2;
        m_cache.insert(key, response);
    }
    return response;
}

PortalResponse PortalSite::build(const Request &request)
{
    const bool api = request.api;
    const QStringList &s = request.segments;
    auto fail = [&](int status, const QString &message) {
        return PortalResponse { status, api ? kJson : kHtml,
            api ? PortalJson::error(status, message) : PortalPages::error(status, message) };
    };
    auto unavailable = [&](const QString &error) {
        qCWarning(lcPortal, "a query failed: %s", qPrintable(error));
        return fail(503, QStringLiteral("Archiv výsledků je nedostupný, zkuste to prosím za chvíli."));
    };
    auto ok = [&](const QByteArray &body) { return PortalResponse { 200, api ? kJson : kHtml, body }; };
    QString error;

    // A track by its code, with the name its installation gave; *status 404 when unknown.
    auto findTrack = [&](const QString &code, Track *track, int *status) {
        // Every lookup reads the full track list and scans it, so an unknown code costs one query
        // before the 404. The query's error lands in the shared error variable for unavailable().
        QList<Track> all;
        if (!m_archive->tracks(&all, &error)) {
            *status = 503;
            return false;
        }
        for (const Track &t : all) {
            if (t.code == code) {
                *track = t;
                return true;
            }
        }
        *status = 404;
        return false;
    };
    auto trackFailure = [&](int status) {
        // Only 503 and 404 come from findTrack(), so any other status reads as not found.
        return status == 503 ? unavailable(error) : fail(404, QStringLiteral("Trať nenalezena."));
    };

    // Tracks of the chain and each one's best lap.
    if (s.isEmpty() || (api && s == QStringList { QStringLiteral("tracks") })) {
        // This branch also serves a bare "/api", because that leaves no segments.
        QList<Track> tracks;
        QList<Drive> records;
        if (!m_archive->tracks(&tracks, &error) || !m_archive->trackRecords(&records, &error))
            return unavailable(error);
        return ok(api ? PortalJson::tracks(tracks, records) : PortalPages::tracks(tracks, records));
    }

    // A track's days.
    const bool trackPage = !api && s.size() == 2 && s[0] == QLatin1String("trat");
    // The page takes the code from the path ("/trat/K1"); the API call takes it from the "track"
    // parameter.
    const bool daysApi = api && s == QStringList { QStringLiteral("days") };
    if (trackPage || daysApi) {
        const QString code = trackPage ? s[1] : request.param(QStringLiteral("track"));
        if (code.isEmpty())
            return fail(400, QStringLiteral("Chybí kód trati."));
        Track track;
        int status = 0;
        if (!findTrack(code, &track, &status))
            return trackFailure(status);
        QList<Day> days;
        bool found = false;
        if (!m_archive->days(code, &days, &found, &error))
            return unavailable(error);
        return ok(api ? PortalJson::days(track, days) : PortalPages::track(track, days));
    }

    // A track's best laps around a day.
    const bool bestPage = !api && s.size() == 3 && s[0] == QLatin1String("trat") && s[2] == QLatin1String("nejlepsi");
    const bool bestApi = api && s == QStringList { QStringLiteral("best") };
    if (bestPage || bestApi) {
        const QString code = bestPage ? s[1] : request.param(QStringLiteral("track"));
        if (code.isEmpty())
            return fail(400, QStringLiteral("Chybí kód trati."));
        // The page reads its day from "datum" and the API from "date"; route() has already checked
        // both shapes.
        const QString dateParam = request.param(bestPage ? QStringLiteral("datum") : QStringLiteral("date"));
        Track track;
        int status = 0;
        if (!findTrack(code, &track, &status))
            return trackFailure(status);
        PortalPages::BestLaps laps;
        // Without a day the best laps are for today(), which is why route() puts the day into the
        // cache key.
        laps.day = dateParam.isEmpty() ? today() : parsedDate(dateParam);
        // dayOfWeek() runs from 1 (Monday) to 7, so for Wednesday 2024-05-01 Monday is 2024-04-29
        // and the week ends 2024-05-05.
        const QDate monday = laps.day.addDays(1 - laps.day.dayOfWeek());
        // The month runs from its first day to the day before the next month's first: 2024-05-01
        // to 2024-05-31.
        const QDate first(laps.day.year(), laps.day.month(), 1);
        if (!m_archive->top10(code, &laps.top10, &error)
            || !m_archive->bestLaps(code, laps.day, laps.day, 10, &laps.ofDay, &error)
            || !m_archive->bestLaps(code, monday, monday.addDays(6), 10, &laps.ofWeek, &error)
            || !m_archive->bestLaps(code, first, first.addMonths(1).addDays(-1), 10, &laps.ofMonth, &error))
            return unavailable(error);
        return ok(api ? PortalJson::bestLaps(track, laps) : PortalPages::bestLaps(track, laps));
    }

    // A day's races.
    const bool dayPage = !api && s.size() == 3 && s[0] == QLatin1String("trat");
    // dayPage matches any three segments under "trat", including "nejlepsi". It is correct only
    // because the best-laps branch above returns first.
    const bool racesApi = api && s == QStringList { QStringLiteral("races") };
    if (dayPage || racesApi) {
        const QString code = dayPage ? s[1] : request.param(QStringLiteral("track"));
        const QDate date = parsedDate(dayPage ? s[2] : request.param(QStringLiteral("date")));
        if (code.isEmpty() || !date.isValid())
            return fail(400, QStringLiteral("Chybí kód trati nebo datum."));
        Track track;
        int status = 0;
        if (!findTrack(code, &track, &status))
            return trackFailure(status);
        QList<RaceRow> races;
        if (!m_archive->races(code, date, &races, &error))
            return unavailable(error);
        return ok(api ? PortalJson::races(track, date, races) : PortalPages::day(track, date, races));
    }

    // One race.
    if (s.size() == 3 && s[0] == QLatin1String(api ? "race" : "zavod")) {
        // The code and id come straight from the path; route() has already checked s[1] as a track
        // code and s[2] as a race id.
        Race race;
        bool found = false;
        if (!m_archive->race(s[1], s[2], &race, &found, &error))
            return unavailable(error);
        if (!found)
            return fail(404, QStringLiteral("Závod nenalezen."));
        return ok(api ? PortalJson::race(race) : PortalPages::race(race));
    }

    // The driver search: the name folded as the archive folds it (no case, no accents).
    const bool searchPage = !api && s == QStringList { QStringLiteral("hledat") };
    const bool searchApi = api && s == QStringList { QStringLiteral("search") };
    if (searchPage || searchApi) {
        // simplified() trims the name and collapses inner runs of whitespace to single spaces
        // before folding.
        const QString name = request.param(searchApi ? QStringLiteral("name") : QStringLiteral("jmeno")).simplified();
        // On the page, an empty name shows the empty search form. On the API, it falls through to
        // the two-letter check and gets 400.
        if (name.isEmpty() && searchPage)
            return ok(PortalPages::search(QString(), false, {}));
        const QString folded = lapora::SearchText::folded(name);
        // The length is measured after folding, so the minimum applies to the text the archive
        // actually searches for.
        if (folded.size() < 2)
            return fail(400, QStringLiteral("Zadejte aspoň dvě písmena jména."));
        QList<Drive> found;
        if (!m_archive->search(folded, kSearchLimit, &found, &error))
            return unavailable(error);
        return ok(api ? PortalJson::search(name, found) : PortalPages::search(name, true, found));
    }

    // Any path not matched above, including wrong-length paths under "trat" or "zavod", ends here.
    return fail(404, QStringLiteral("Stránka nenalezena."));
}
