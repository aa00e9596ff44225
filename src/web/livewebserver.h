#pragma once

#include "tcp/cutlog.h"
#include "tcp/serverlimits.h"
#include "web/httprequestparser.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

// The live results for spectators' phones: one self-contained page ("/"), the race as JSON
// ("/api/race") and a WebSocket ("/ws") that pushes the JSON at every change.
//
// The passings stream for consumers that need every pass (a league's scoring, a video overlay):
// "/api/passes?after=SEQ" answers {"passes": [...], "more": bool, "oldest": SEQ or null} with at
// most kPassesPage passes after SEQ, oldest first ("more": ask again after the last one;
// "oldest": the first pass still kept, so a consumer that was away longer than the window knows
// what it missed). "/ws" pushes {"pass": {...}} for each new pass, besides the race JSON. A
// consumer that reconnects asks for what came after the last "seq" it has. The server keeps the
// latest kPassingsKept passes as the console hands them over. It runs in the web
// process (lapora-live), never in the timing console: it serves the JSON it is handed.
//
// The HTTP front is the server's own, so that no client can make it hold more than the limits
// allow: a request head is read through HttpRequestParser with its caps (414, 431, 413, then
// close), a body is skipped, never kept; a connection may have a few answers unsent before the
// server stops reading it; at most maxConnections connections, the oldest idle one closed for a
// new one when full (an idle HTTP connection before a phone's WebSocket), a new one refused
// (503, close) when none is idle; an idle connection is
// closed after the idle time (a WebSocket is pinged first). A WebSocket handshake on "/ws" is left
// unread in the socket and handed to QWebSocketServer. Only GET and HEAD are answered; nothing a
// client sends changes anything. Every cut is logged once per cause (CutLog).
class LiveWebServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kLogLimit = 1000;
    // How long a connection being closed may still send before it is dropped.
    static constexpr qint64 kLingerMs = 2000;
    static constexpr int kPassingsKept = 20000;
    static constexpr int kPassesPage = 1000;

    explicit LiveWebServer(QObject *parent = nullptr);
    ~LiveWebServer() override;

    void setLimits(const ServerLimits &limits, const HttpRequestParser::Limits &requestLimits);
    const ServerLimits &limits() const { return m_limits; }

    // Listens on the port (any address); false when it cannot, lastError() says why (logged once
    // per reason).
    bool start(quint16 port);
    void stop();
    bool isActive() const;
    quint16 port() const { return m_port; }
    QString lastError() const { return m_lastError; }

    // The race as JSON, as the console hands it over ("seq" included); every WebSocket client gets
    // it at once.
    void setRaceJson(const QByteArray &json);
    QByteArray currentJson() const { return m_json; }
    // One counted pass as the console hands it over (PassingJson); one not after the last is
    // dropped. Every WebSocket client gets it at once.
    void addPassing(const QByteArray &json);
    // The answer of "/api/passes?after=SEQ".
    QByteArray passesAfter(qint64 seq) const;
    qint64 lastPassingSeq() const { return m_passings.empty() ? 0 : m_passings.back().seq; }

    // WebSocket clients.
    int clientCount() const { return int(m_clients.size()); }
    // Every connection the server holds (HTTP, handshakes, WebSocket clients).
    int connectionCount() const;
    // Cuts of one cause since the start ("full", "idle", "request", "unsent", "files").
    int cutCount(const QString &cause) const { return m_cuts.count(cause); }

    // The once-a-second check: closes idle connections, pings quiet WebSockets, drops connections
    // that were being closed for too long, resumes accepting after a failed accept.
    void checkConnections();

    QStringList errorLog;

    // The page's full address for this PC's address and the port ("http://192.168.1.20:8080/").
    static QString pageAddress(const QString &host, quint16 port);
    static QByteArray pageHtml();

Q_SIGNALS:
    void clientsChanged();
    void errorLogged(const QString &line);

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        HttpRequestParser parser;
        QByteArray head; // the request head read so far
        qint64 lastActiveMs = 0;
        int unanswered = 0;
        bool closing = false;
        bool dropped = false;
        bool processing = false; // flush() can report bytes written from inside process()
        qint64 closeDeadlineMs = 0;
    };
    struct Client {
        QPointer<QWebSocket> socket;
        qint64 pending = 0;
        qint64 lastActiveMs = 0;
        bool pinged = false;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void onBytesWritten(QTcpSocket *socket);
    void process(Connection &c);
    void step(Connection &c);
    void answer(Connection &c);
    void respond(Connection &c, int status, const QByteArray &contentType, const QByteArray &body, bool withBody,
        bool keepAlive, const QByteArray &extraHeaders = QByteArray());
    bool write(Connection &c, const QByteArray &bytes);
    void finish(Connection &c);
    void dropConnection(QTcpSocket *socket);
    void handOver(Connection &c);
    void onNewWebSocket();
    void removeClient(QWebSocket *socket);
    void send(Client &client, const QString &json, qint64 size);
    void sendToAll(const QByteArray &json);
    bool closeOldestIdle();
    void refuse(QTcpSocket *socket);
    void cut(const QString &cause, const QString &text);
    void logError(const QString &line);

    ServerLimits m_limits;
    HttpRequestParser::Limits m_requestLimits;
    QTcpServer *m_server = nullptr;
    std::unique_ptr<QWebSocketServer> m_webSockets;
    quint16 m_port = 0;
    QString m_lastError;
    QString m_reportedError;
    QByteArray m_json;
    struct Passing {
        qint64 seq;
        QByteArray json;
    };
    std::deque<Passing> m_passings;
    QHash<QTcpSocket *, std::shared_ptr<Connection>> m_connections;
    QList<QPointer<QTcpSocket>> m_handshakes;
    QList<Client> m_clients;
    CutLog m_cuts;
    bool m_acceptPaused = false;
    QTimer m_checkTimer;
};
