/*
 * Follows a server's passes by sequence number so that each pass is emitted once and in ascending
 * order. The WebSocket pushes new passes, and onMessage hands on a pass whose seq is exactly one
 * past m_last; any other gap goes to catchUp, which fetches /api/passes?after=m_last over HTTP.
 * Every socket connect also starts a catch-up, and a disconnect reports a problem and starts the
 * single-shot timer, which reopens the socket after 1000 ms. m_fetching keeps one request in
 * flight, and pushes that arrive meanwhile set m_missedWhileFetching so that another fetch
 * follows.
 */
#include "passingsfollower.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

PassingsFollower::PassingsFollower(const QUrl &base, qint64 after, QObject *parent)
    : QObject(parent)
    , m_base(base)
    , m_last(after)
{
    m_reconnect.setSingleShot(true);
    m_reconnect.setInterval(1000);
    connect(&m_reconnect, &QTimer::timeout, this, &PassingsFollower::openSocket);
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &PassingsFollower::onMessage);
    connect(&m_socket, &QWebSocket::connected, this, &PassingsFollower::catchUp);
    connect(&m_socket, &QWebSocket::disconnected, this, [this] {
        Q_EMIT problem(QStringLiteral("WebSocket closed: ") + m_socket.errorString());
        m_reconnect.start();
    });
}

// Detaching from all of m_socket's signals keeps its disconnected handler from emitting problem
// and restarting m_reconnect while the socket closes during destruction.
PassingsFollower::~PassingsFollower()
{
    // Closed because the program ends: nothing to report.
    m_socket.disconnect(this);
}

void PassingsFollower::start()
{
    openSocket();
}

void PassingsFollower::openSocket()
{
    QUrl ws = m_base;
    // An https base gives wss and anything else gives ws; the base's path is replaced by /ws.
    ws.setScheme(m_base.scheme() == u"https" ? QStringLiteral("wss") : QStringLiteral("ws"));
    ws.setPath(QStringLiteral("/ws"));
    m_socket.open(ws);
}

void PassingsFollower::onMessage(const QString &message)
{
    const QJsonObject o = QJsonDocument::fromJson(message.toUtf8()).object();
    if (!o.contains(QStringLiteral("pass")))
        return; // the race's snapshot for the live page
    const QJsonObject pass = o.value(QStringLiteral("pass")).toObject();
    const qint64 seq = pass.value(QStringLiteral("seq")).toInteger();
    // Passes already handed on are dropped here, so a pass that comes both by push and by catch-up
    // is emitted once; a pass without seq reads as 0.
    if (seq <= m_last)
        return;
    if (m_fetching) {
        m_missedWhileFetching = true;
        return;
    }
    // For example, with m_last 7 a push of 9 shows that 8 is missing, so catchUp asks for
    // everything after 7.
    if (seq == m_last + 1)
        take(pass);
    else
        catchUp();
}

void PassingsFollower::take(const QJsonObject &pass)
{
    m_last = pass.value(QStringLiteral("seq")).toInteger();
    Q_EMIT passing(pass);
}

void PassingsFollower::catchUp()
{
    if (m_fetching)
        return;
    m_fetching = true;
    m_missedWhileFetching = false;
    QUrl url = m_base;
    url.setPath(QStringLiteral("/api/passes"));
    url.setQuery(QStringLiteral("after=") + QString::number(m_last));
    QNetworkReply *reply = m_http.get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // Cleared before the error check, so a failed fetch does not block later catch-ups; the
        // next one comes from a gapped push or a reconnect.
        m_fetching = false;
        if (reply->error() != QNetworkReply::NoError) {
            Q_EMIT problem(QStringLiteral("GET /api/passes: ") + reply->errorString());
            return;
        }
        const QJsonObject o = QJsonDocument::fromJson(reply->readAll()).object();
        const QJsonArray passes = o.value(QStringLiteral("passes")).toArray();
        if (!passes.isEmpty()) {
            const qint64 first = passes.first().toObject().value(QStringLiteral("seq")).toInteger();
            // With m_last 10 and a first seq of 15, this reports that passes 11 to 14 are gone,
            // and m_last still moves past them.
            if (first > m_last + 1)
                Q_EMIT problem(
                    QStringLiteral("passes %1 to %2 are no longer kept by the server").arg(m_last + 1).arg(first - 1));
        }
        for (const QJsonValue &v : passes)
            if (v.toObject().value(QStringLiteral("seq")).toInteger() > m_last)
                take(v.toObject());
        // "more" asks for the next page; pushes ignored during this fetch are recovered by
        // fetching again after the new m_last.
        if (o.value(QStringLiteral("more")).toBool() || m_missedWhileFetching)
            catchUp();
    });
}
