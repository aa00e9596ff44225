#pragma once

#include "central/centralconnection.h"

#include <QByteArray>
#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <memory>

class PortalArchive;
class QUrl;

// One answer of the results site.
struct PortalResponse {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
};

// The results site without its transport: it takes a request's method and address and answers
// with a page or JSON read from the central archive. Every parameter is checked against what it
// may hold (a track code, a race id, a date, a name) before anything is asked of the database, so
// whatever else a client sends ends in a 4xx; the values are bound, never pasted into SQL. The
// connection is opened read-only.
//
// Answers are cached, keyed by the request and by the archive's change key (see
// PortalArchive::changeKey), which is read again at most once per kKeyCheckMs: a burst of
// customers opening the same race costs one query a second. A lost connection is opened again
// at the next request; meanwhile the site answers 503.
class PortalSite
{
public:
    static constexpr qint64 kKeyCheckMs = 1000;
    static constexpr qint64 kCacheBytes = 64 * 1024 * 1024;
    static constexpr int kSearchLimit = 200;
    static constexpr int kNameMaxLength = 50;

    explicit PortalSite(const QString &conninfo);
    ~PortalSite();

    // Opens the connection (done by answer() too when it is closed); false with the reason.
    bool open(QString *error);
    bool isOpen() const;

    PortalResponse answer(const QByteArray &method, const QUrl &url);

    // The day the best laps are shown for when a request names none (today by default).
    void setToday(const QDate &today) { m_today = today; }
    // Answers given from the cache and answers built from the archive, since the start.
    int cacheHits() const { return m_hits; }
    int cacheMisses() const { return m_misses; }

    // Whether a text may be a track code, a race id, a searched name.
    static bool isTrackCode(const QString &text);
    static bool isRaceId(const QString &text);
    static bool isName(const QString &text);

private:
    struct Request;
    PortalResponse route(const Request &request);
    PortalResponse build(const Request &request);
    bool checkChangeKey();
    void dropConnection();
    QDate today() const;

    QString m_conninfo;
    CentralConnection m_connection;
    std::unique_ptr<PortalArchive> m_archive;
    QElapsedTimer m_keyChecked;
    QElapsedTimer m_lastOpenAttempt;
    QString m_changeKey;
    QHash<QString, PortalResponse> m_cache;
    qint64 m_cacheBytes = 0;
    QDate m_today;
    int m_hits = 0;
    int m_misses = 0;
};
