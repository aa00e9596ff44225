/*
 * Serves the live race to web clients over HTTP/1.1 and WebSocket. A QTcpServer accepts sockets;
 * each becomes a Connection whose HttpRequestParser is fed by step(), which answers finished
 * requests through respond() and write(). A GET of "/ws" with an upgrade is handed to a
 * QWebSocketServer and becomes a Client. setRaceJson() and addPassing() keep the data that HTTP
 * answers return and push it to every Client. A one-second check resumes paused accepting, closes
 * idle or lingering connections and pings quiet clients; every limit that is hit is logged through
 * cut().
 */
#include "web/livewebserver.h"

#include "common/clock.h"
#include "common/filebudget.h"
#include "web/livepage.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

Q_LOGGING_CATEGORY(lcWeb, "lapora.web")

namespace {

// Prefix for log lines: the clock's current time as "hh:mm:ss: ".
QString timeStamp()
{
    return lapora::toQDateTime(Clock::now()).toString(QStringLiteral("hh:mm:ss: "));
}

// Reason phrase for the status line and the plain-text bodies; any code not listed gets "Error",
// so a status line never lacks a phrase.
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Content Too Large";
    case 414:
        return "URI Too Long";
    case 431:
        return "Request Header Fields Too Large";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Error";
    }
}

// Body of the plain-text error answers, e.g. 404 gives "404 Not Found\n".
QByteArray statusBody(int status)
{
    return QByteArray::number(status) + ' ' + reason(status) + '\n';
}

// An IPv4 client of the dual-stack server shows as 192.168.1.20, not ::ffff:192.168.1.20.
template <typename Socket> QString peer(const Socket *socket)
{
    bool ipv4 = false;
    const quint32 v4 = socket->peerAddress().toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(v4).toString() : socket->peerAddress().toString();
}

// The sequence number of "after=" in the request target: a whole number, 0 when the parameter
// is missing (from the oldest pass kept).
qint64 afterOf(const QByteArray &target, bool *ok)
{
    // Only the part after the first '?' is parsed; a target with no '?' has an empty query and so
    // yields 0 with ok. Example: "?after=42" gives 42; "?after=abc" fails toLongLong and
    // "?after=-1" is rejected, and both lead answer() to a 400.
    const qsizetype q = target.indexOf('?');
    const QUrlQuery query(q < 0 ? QString() : QString::fromLatin1(target.mid(q + 1)));
    if (!query.hasQueryItem(QStringLiteral("after"))) {
        *ok = true;
        return 0;
    }
    const qint64 after = query.queryItemValue(QStringLiteral("after")).toLongLong(ok);
    if (after < 0)
        *ok = false;
    return after;
}

} // namespace

// Defaults of 500 connections and a 60 s idle timeout hold until setLimits() replaces the whole
// struct. The check timer runs only between start() and stop().
LiveWebServer::LiveWebServer(QObject *parent)
    : QObject(parent)
{
    m_limits.maxConnections = 500;
    m_limits.idleTimeoutMs = 60 * 1000;
    m_checkTimer.setInterval(1000);
    connect(&m_checkTimer, &QTimer::timeout, this, &LiveWebServer::checkConnections);
}

LiveWebServer::~LiveWebServer()
{
    stop();
}

// The request limits are copied into the parser of each new connection, so connections already
// open keep the limits they were accepted with; m_limits is read afresh at each use.
void LiveWebServer::setLimits(const ServerLimits &limits, const HttpRequestParser::Limits &requestLimits)
{
    m_limits = limits;
    m_requestLimits = requestLimits;
}

// Any running server is stopped first, so starting on a new port drops every connection and
// client. On failure m_server is null again, and the error is logged only when its text differs
// from the last one reported, so repeated retries for one reason log once.
bool LiveWebServer::start(quint16 port)
{
    stop();
    m_port = port;
    m_server = new QTcpServer(this);
    // Connections are taken at once and limited here; the kernel's backlog holds the rest.
    m_server->setMaxPendingConnections(std::max(30, m_limits.maxConnections));
    if (!m_server->listen(QHostAddress::Any, port)) {
        m_lastError = QStringLiteral("port %1: %2").arg(port).arg(m_server->errorString());
        if (m_server->serverError() == QAbstractSocket::SocketAccessError && port < 1024)
            m_lastError += QStringLiteral(" (porty pod 1024 smí otevřít jen správce systému)");
        else if (m_server->serverError() == QAbstractSocket::AddressInUseError)
            m_lastError += QStringLiteral(" (port používá jiný program)");
        if (m_lastError != m_reportedError) {
            m_reportedError = m_lastError;
            logError(timeStamp() + QStringLiteral(" Webový server nelze spustit, ") + m_lastError);
        }
        delete m_server;
        m_server = nullptr;
        return false;
    }
    // A success clears the reported error, so the same failure later is logged again. m_cuts is
    // cleared too, so its per-cause memory starts fresh.
    m_lastError.clear();
    m_reportedError.clear();
    m_cuts.clear();
    connect(m_server, &QTcpServer::newConnection, this, &LiveWebServer::onNewConnection);
    // Out of descriptors the server stops accepting; the check resumes it.
    connect(m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        // The flag lets checkConnections() call resumeAccepting() within a second.
        m_acceptPaused = true;
        cut(QStringLiteral("files"), QStringLiteral("spojení nelze přijmout: ") + m_server->errorString());
    });
    // This server listens on no port of its own; it receives sockets only through
    // handleConnection() in handOver(). The 5 s handshake timeout bounds how long a handed-over
    // socket stays in m_handshakes.
    m_webSockets = std::make_unique<QWebSocketServer>(QStringLiteral("lapora-live"), QWebSocketServer::NonSecureMode);
    m_webSockets->setMaxPendingConnections(std::max(30, m_limits.maxConnections));
    m_webSockets->setHandshakeTimeout(std::chrono::milliseconds(5000));
    connect(m_webSockets.get(), &QWebSocketServer::newConnection, this, &LiveWebServer::onNewWebSocket);
    m_checkTimer.start();
    return true;
}

// The lists are copied and cleared before any socket is aborted, and each socket is disconnected
// from this first. Signals that abort() raises therefore reach no handler of this object.
void LiveWebServer::stop()
{
    m_checkTimer.stop();
    const bool hadClients = !m_clients.isEmpty();
    const QList<Client> clients = m_clients;
    m_clients.clear();
    for (const Client &c : clients) {
        if (!c.socket)
            continue;
        c.socket->disconnect(this);
        c.socket->abort();
        c.socket->deleteLater();
    }
    const auto connections = m_connections;
    m_connections.clear();
    for (const auto &c : connections) {
        // A step() still running on the stack holds this Connection through its shared_ptr; the
        // flag ends its loop.
        c->dropped = true;
        if (!c->socket)
            continue;
        c->socket->disconnect(this);
        c->socket->abort();
        c->socket->deleteLater();
    }
    for (const QPointer<QTcpSocket> &s : std::as_const(m_handshakes))
        if (s)
            s->abort();
    m_handshakes.clear();
    m_webSockets.reset();
    if (m_server) {
        m_server->close();
        // Deletion is deferred to the event loop rather than done here.
        m_server->deleteLater();
        m_server = nullptr;
    }
    m_acceptPaused = false;
    // clientsChanged is emitted only when clients were really removed.
    if (hadClients)
        Q_EMIT clientsChanged();
}

bool LiveWebServer::isActive() const
{
    return m_server && m_server->isListening();
}

// Counts HTTP connections, handshakes whose socket still exists (a QPointer turns null once the
// socket is deleted) and WebSocket clients. This total is compared with maxConnections.
int LiveWebServer::connectionCount() const
{
    int handshakes = 0;
    for (const QPointer<QTcpSocket> &s : m_handshakes)
        if (s)
            ++handshakes;
    return int(m_connections.size()) + handshakes + int(m_clients.size());
}

QString LiveWebServer::pageAddress(const QString &host, quint16 port)
{
    return QStringLiteral("http://%1:%2/").arg(host).arg(port);
}

QByteArray LiveWebServer::pageHtml()
{
    return LivePage::html();
}

// The stored JSON answers "/api/race" and is the first message to each new client.
void LiveWebServer::setRaceJson(const QByteArray &json)
{
    m_json = json;
    sendToAll(m_json);
}

// A pass whose seq is not above lastPassingSeq() is ignored, so a resent pass is neither kept
// twice nor sent twice. Because of this m_passings stays in ascending seq order, and the oldest
// entries fall off once kPassingsKept is exceeded.
void LiveWebServer::addPassing(const QByteArray &json)
{
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    const qint64 seq = o.value(QStringLiteral("seq")).toInteger();
    if (seq <= lastPassingSeq())
        return;
    m_passings.push_back({ seq, json });
    while (m_passings.size() > size_t(kPassingsKept))
        m_passings.pop_front();
    sendToAll("{\"pass\":" + json + '}');
}

// upper_bound relies on the ascending order kept by addPassing() to find the first pass with a seq
// above the given one. At most kPassesPage passes are returned, and "more" tells the client to ask
// again with its last seq. Example: kept seqs 5..9 and after=6 give passes 7, 8, 9, with more
// false and oldest 5.
QByteArray LiveWebServer::passesAfter(qint64 seq) const
{
    const auto first = std::upper_bound(
        m_passings.begin(), m_passings.end(), seq, [](qint64 s, const Passing &p) { return s < p.seq; });
    QByteArray out = "{\"passes\":[";
    int n = 0;
    auto it = first;
    for (; it != m_passings.end() && n < kPassesPage; ++it, ++n) {
        if (n > 0)
            out += ',';
        out += it->json;
    }
    out += "],\"more\":";
    out += it != m_passings.end() ? "true" : "false";
    out += ",\"oldest\":";
    out += m_passings.empty() ? QByteArray("null") : QByteArray::number(m_passings.front().seq);
    out += '}';
    return out;
}

// Each snapshot entry is looked up again in the live list, because send() can remove a client. A
// client removed earlier in the loop finds no match and is skipped.
void LiveWebServer::sendToAll(const QByteArray &json)
{
    const QString text = QString::fromUtf8(json);
    // send() may close a client and change the list.
    const QList<Client> clients = m_clients;
    for (const Client &c : clients)
        for (Client &live : m_clients)
            if (live.socket == c.socket) {
                send(live, text, json.size());
                break;
            }
}

// Drains every pending socket. Each one is owned by this server and deletes itself on disconnect,
// including sockets that are refused or cut.
void LiveWebServer::onNewConnection()
{
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The descriptors at the top of the budget are not for strangers.
        if (FileBudget::inReserve(socket->socketDescriptor())) {
            cut(QStringLiteral("files"),
                QStringLiteral("otevřených souborů je téměř tolik, kolik proces smí mít, spojení odmítnuto"));
            socket->abort();
            continue;
        }
        // The new socket is not in m_connections yet, so this compares the count before it is
        // added.
        if (connectionCount() >= m_limits.maxConnections && !closeOldestIdle()) {
            refuse(socket);
            continue;
        }
        auto c = std::make_shared<Connection>();
        c->socket = socket;
        c->parser = HttpRequestParser(m_requestLimits);
        c->lastActiveMs = Clock::monotonicMs();
        // Qt reads no more than one request head ahead; the rest waits in the kernel.
        socket->setReadBufferSize(m_requestLimits.maxRequestLine + m_requestLimits.maxHeaderBytes + 4096);
        m_connections.insert(socket, c);
        // These lambdas are connected with this as receiver, so socket->disconnect(this) in
        // dropConnection() or handOver() removes all three.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { onBytesWritten(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { dropConnection(socket); });
    }
}

// The socket never enters m_connections. It gets a complete 503 with Retry-After, is flushed and
// is closed, and the deleteLater connected on accept frees it.
void LiveWebServer::refuse(QTcpSocket *socket)
{
    cut(QStringLiteral("full"),
        QStringLiteral("spojení je %1 (limit), žádné nečinné k uzavření, nové odmítnuto").arg(connectionCount()));
    const QByteArray body = statusBody(503);
    socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nRetry-After: 5\r\nConnection: close\r\n\r\n" + body);
    socket->flush();
    socket->disconnectFromHost();
}

// An HTTP connection is idle when it is between keep-alive requests: not closing, the parser waits
// for a head with no bytes of it yet, and nothing is queued or unread. Because oldest starts at
// now + 1, any idle one qualifies. A client with unsent bytes is never chosen. A false result
// makes the caller refuse the newcomer.
bool LiveWebServer::closeOldestIdle()
{
    const qint64 now = Clock::monotonicMs();
    QTcpSocket *oldestHttp = nullptr;
    QWebSocket *oldestWs = nullptr;
    qint64 oldest = now + 1;
    for (const auto &c : std::as_const(m_connections)) {
        const bool idle = !c->closing && c->parser.state() == HttpRequestParser::State::Head
            && c->parser.headBytes() == 0 && c->socket && c->socket->bytesToWrite() == 0
            && c->socket->bytesAvailable() == 0;
        if (idle && c->lastActiveMs < oldest) {
            oldest = c->lastActiveMs;
            oldestHttp = c->socket;
        }
    }
    // A phone that follows the race goes last: idle HTTP connections (a flood of them included)
    // make room first.
    for (const Client &c : std::as_const(m_clients)) {
        if (!oldestHttp && c.socket && c.pending == 0 && c.lastActiveMs < oldest) {
            oldest = c.lastActiveMs;
            oldestWs = c.socket;
        }
    }
    if (!oldestHttp && !oldestWs)
        return false;
    cut(QStringLiteral("full"),
        QStringLiteral("spojení je %1 (limit), nejdéle nečinné uzavřeno pro nové").arg(m_limits.maxConnections));
    if (oldestWs) {
        removeClient(oldestWs);
        oldestWs->abort();
    } else {
        dropConnection(oldestHttp);
        oldestHttp->abort();
    }
    return true;
}

// The shared_ptr copy keeps the Connection alive through step() even if dropConnection() erases it
// from the map meanwhile.
void LiveWebServer::onReadyRead(QTcpSocket *socket)
{
    const auto it = m_connections.constFind(socket);
    if (it == m_connections.constEnd())
        return;
    const std::shared_ptr<Connection> keep = it.value();
    process(*keep);
}

// Only a fully drained socket counts. Resetting unanswered lets step() go on with pipelined
// requests that were held back by maxUnanswered.
void LiveWebServer::onBytesWritten(QTcpSocket *socket)
{
    const auto it = m_connections.constFind(socket);
    if (it == m_connections.constEnd() || socket->bytesToWrite() > 0)
        return;
    const std::shared_ptr<Connection> keep = it.value();
    keep->unanswered = 0;
    // Requests that waited for the client to take its answers.
    if (!keep->processing)
        process(*keep);
}

// The flag turns a nested call, made from a signal raised while step() writes, into a no-op; the
// outer loop reads whatever bytes arrived.
void LiveWebServer::process(Connection &c)
{
    if (c.processing)
        return;
    c.processing = true;
    step(c);
    c.processing = false;
}

// Each pass of the loop handles one parser state. The loop ends when there is no data, the
// connection is closing or held back, it was handed over, or it was dropped.
void LiveWebServer::step(Connection &c)
{
    using State = HttpRequestParser::State;
    while (!c.dropped && c.socket) {
        QTcpSocket *socket = c.socket;
        const qint64 available = socket->bytesAvailable();
        if (available == 0) {
            // Qt stops reading from the kernel while its read buffer is full and starts again only
            // when the socket is read with its buffer empty: ask for a byte that is not there.
            char none;
            socket->read(&none, 1);
        }
        if (c.closing) {
            // Whatever else the client sends is dropped while the answer goes out.
            if (available > 0)
                socket->skip(available);
            return;
        }
        // Example: with maxUnanswered at 8, parsing stops after eight answers are queued and none
        // is taken yet; onBytesWritten() resumes it.
        if (c.unanswered >= m_limits.maxUnanswered && socket->bytesToWrite() > 0)
            return; // resumed when the client has taken its answers
        switch (c.parser.state()) {
        case State::Head: {
            if (available <= 0)
                return;
            // A head is short: no need to copy a buffer full of pipelined requests each time.
            const QByteArray bytes = socket->peek(std::min<qint64>(available, 4096));
            // feed() returns how many peeked bytes belong to the head; only those are read out, so
            // a following pipelined request stays in the socket.
            const qsizetype taken = c.parser.feed(bytes);
            // Taken out of the socket's buffer (a buffer that Qt found full is refilled only after
            // a read); kept for a WebSocket handshake, which the caps keep small.
            c.head += socket->read(taken);
            // The head is not complete yet; the next pass peeks again, or returns once nothing is
            // available.
            if (c.parser.state() == State::Head)
                continue;
            if (c.parser.state() == State::Failed)
                break;
            // An upgrade to any path other than "/ws" gets a 404 and the connection closes.
            if (c.parser.request().isWebSocketUpgrade()) {
                if (c.parser.request().path() == "/ws") {
                    handOver(c);
                    return;
                }
                respond(c, 404, "text/plain", statusBody(404), true, false);
                return;
            }
            // Only an upgrade needs the raw head, so it is dropped for ordinary requests.
            c.head.clear();
            break;
        }
        case State::Body: {
            if (available <= 0)
                return;
            // Body bytes are discarded, never stored. Taking at most bodyRemaining() leaves the
            // next pipelined request in the socket.
            const qint64 n = std::min(available, c.parser.bodyRemaining());
            socket->skip(n);
            c.parser.consumeBody(n);
            break;
        }
        // answer() resets the parser, so the next pass reads the next request.
        case State::Done:
            answer(c);
            break;
        // Every parser failure is answered with its status and the connection closed; only
        // size-limit failures are logged.
        case State::Failed: {
            const int status = c.parser.errorStatus();
            if (status == 413 || status == 414 || status == 431)
                cut(QStringLiteral("request"),
                    QStringLiteral("Host: (%1) požadavek přesáhl limit (HTTP %2), spojení uzavřeno")
                        .arg(peer(socket))
                        .arg(status));
            respond(c, status, "text/plain", statusBody(status), true, false);
            break;
        }
        }
    }
}

// Routes by path and method. HEAD gets the same headers as GET, Content-Length included, but no
// body. lastActiveMs moves only here, so the idle timeout counts from the last answered request,
// and a head that is sent slowly still expires.
void LiveWebServer::answer(Connection &c)
{
    const HttpRequestParser::Request &r = c.parser.request();
    const bool keepAlive = r.keepAlive;
    const bool head = r.method == "HEAD";
    const bool readable = head || r.method == "GET";
    const QByteArray path = r.path();
    c.lastActiveMs = Clock::monotonicMs();
    const QByteArray noStore = "Cache-Control: no-store\r\n";
    if (path == "/" && readable)
        respond(c, 200, "text/html; charset=utf-8", pageHtml(), !head, keepAlive, noStore);
    else if (path == "/api/race" && readable)
        respond(c, 200, "application/json", m_json, !head, keepAlive, noStore);
    else if (path == "/api/passes" && readable) {
        bool ok = false;
        const qint64 after = afterOf(r.target, &ok);
        if (ok)
            respond(c, 200, "application/json", passesAfter(after), !head, keepAlive, noStore);
        else
            respond(c, 400, "text/plain", statusBody(400), !head, keepAlive);
    } else if (path == "/ws" && readable)
        respond(c, 400, "text/plain", statusBody(400), !head, keepAlive); // not a WebSocket handshake
    else if (path == "/" || path == "/api/race" || path == "/api/passes" || path == "/ws")
        respond(c, 405, "text/plain", statusBody(405), !head, keepAlive, "Allow: GET, HEAD\r\n");
    else
        respond(c, 404, "text/plain", statusBody(404), !head, keepAlive);
    // After a close or a drop the parser stays as it is, so step() takes no further request.
    if (!c.dropped && !c.closing)
        c.parser.reset();
}

// Content-Length is always the body's size, even when withBody is false for HEAD. Without
// keep-alive the connection starts closing once the answer is written.
void LiveWebServer::respond(Connection &c, int status, const QByteArray &contentType, const QByteArray &body,
    bool withBody, bool keepAlive, const QByteArray &extraHeaders)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\nContent-Type: "
        + contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders
        + "X-Content-Type-Options: nosniff\r\nConnection: " + (keepAlive ? "keep-alive" : "close") + "\r\n\r\n";
    if (withBody)
        out += body;
    if (!write(c, out))
        return;
    if (!keepAlive)
        finish(c);
}

// Example: with a sendCap of 1 MiB, 900 KiB still queued and a 200 KiB answer, the connection is
// cut before anything is written. The false result also covers a connection dropped while
// flushing.
bool LiveWebServer::write(Connection &c, const QByteArray &bytes)
{
    QTcpSocket *socket = c.socket;
    if (socket->bytesToWrite() + bytes.size() > m_limits.sendCap) {
        cut(QStringLiteral("unsent"),
            QStringLiteral("Host: (%1) klient nepřebírá data, neodeslaných %2 bajtů přesáhlo limit %3 bajtů, spojení "
                           "uzavřeno")
                .arg(peer(socket))
                .arg(socket->bytesToWrite() + bytes.size())
                .arg(m_limits.sendCap));
        dropConnection(socket);
        socket->abort();
        return false;
    }
    ++c.unanswered;
    socket->write(bytes);
    // Into the kernel now: a client that half-closed its side still gets the answer when Qt sees
    // its end of file and closes the socket.
    socket->flush();
    // unanswered counts answers the kernel has not taken all of; it returns to 0 as soon as the
    // queue is empty.
    if (!c.dropped && socket->bytesToWrite() == 0)
        c.unanswered = 0;
    return !c.dropped;
}

// Puts the connection into the closing state. checkConnections() aborts it once kLingerMs has
// passed, even if the client never closes.
void LiveWebServer::finish(Connection &c)
{
    QTcpSocket *socket = c.socket;
    c.closing = true;
    c.closeDeadlineMs = Clock::monotonicMs() + kLingerMs;
    if (socket->bytesAvailable() > 0)
        socket->skip(socket->bytesAvailable());
#ifdef Q_OS_UNIX
    // Our side is done; reading on until the client closes keeps the kernel from answering its
    // unread bytes with a reset that would destroy the answer on its way.
    if (socket->bytesToWrite() == 0 && ::shutdown(int(socket->socketDescriptor()), SHUT_WR) == 0)
        return;
#endif
    // This runs when bytes are still queued or the half-close failed; Qt closes the socket only
    // after the queue is written.
    socket->disconnectFromHost();
}

// Only sockets still in the map are handled, so repeated calls are harmless. UniqueConnection
// avoids doubling the deleteLater connected on accept, which disconnect(this) leaves in place. A
// socket that is already unconnected will not signal again, so it is deleted here. Callers abort
// the socket afterwards.
void LiveWebServer::dropConnection(QTcpSocket *socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it.value()->dropped = true;
    m_connections.erase(it);
    socket->disconnect(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater, Qt::UniqueConnection);
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

// Setting dropped ends the step() loop that called this. The socket counts in connectionCount()
// through m_handshakes until the WebSocket server yields it.
void LiveWebServer::handOver(Connection &c)
{
    QTcpSocket *socket = c.socket;
    c.dropped = true;
    m_connections.remove(socket);
    socket->disconnect(this);
    // The handshake goes back in front of whatever follows it, for the server to read it itself;
    // a handshake it refuses closes the socket.
    for (qsizetype i = c.head.size() - 1; i >= 0; --i)
        socket->ungetChar(c.head.at(i));
    c.head.clear();
    socket->setReadBufferSize(64 * 1024);
    m_handshakes.append(socket);
    m_webSockets->handleConnection(socket);
}

// Handshake entries are matched to the new WebSocket by peer address and port, and entries whose
// socket is gone are pruned on the way. pending counts bytes given to the socket and not yet
// written; it falls with bytesWritten and never goes below 0.
void LiveWebServer::onNewWebSocket()
{
    while (m_webSockets && m_webSockets->hasPendingConnections()) {
        QWebSocket *socket = m_webSockets->nextPendingConnection();
        if (!socket)
            break;
        socket->setParent(this);
        for (qsizetype i = 0; i < m_handshakes.size(); ++i) {
            const QPointer<QTcpSocket> &s = m_handshakes[i];
            if (!s || (s->peerPort() == socket->peerPort() && s->peerAddress() == socket->peerAddress())) {
                m_handshakes.removeAt(i--);
            }
        }
        Client client;
        client.socket = socket;
        client.lastActiveMs = Clock::monotonicMs();
        m_clients.append(client);
        // What a client sends is read and dropped; a message may not be large.
        socket->setReadBufferSize(64 * 1024);
        socket->setMaxAllowedIncomingFrameSize(64 * 1024);
        socket->setMaxAllowedIncomingMessageSize(64 * 1024);
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { removeClient(socket); });
        connect(socket, &QWebSocket::bytesWritten, this, [this, socket](qint64 bytes) {
            for (Client &c : m_clients)
                if (c.socket == socket)
                    c.pending = std::max<qint64>(0, c.pending - bytes);
        });
        const auto active = [this, socket] {
            for (Client &c : m_clients)
                if (c.socket == socket) {
                    c.lastActiveMs = Clock::monotonicMs();
                    c.pinged = false;
                }
        };
        // A pong or any text message marks the client active and allows a new ping.
        connect(socket, &QWebSocket::pong, this, active);
        connect(socket, &QWebSocket::textMessageReceived, this, active);
        Q_EMIT clientsChanged();
        // A new client gets the race at once.
        send(m_clients.last(), QString::fromUtf8(m_json), m_json.size());
    }
}

// Does nothing for a socket that is not listed, so the disconnect, cap and idle paths can all call
// it. clientsChanged is emitted once per actual removal.
void LiveWebServer::removeClient(QWebSocket *socket)
{
    for (qsizetype i = 0; i < m_clients.size(); ++i) {
        if (m_clients[i].socket == socket) {
            m_clients.removeAt(i);
            socket->disconnect(this);
            socket->deleteLater();
            Q_EMIT clientsChanged();
            return;
        }
    }
}

// size is the UTF-8 length of the message. A client whose queued bytes plus this message would
// pass sendCap is removed and aborted, and the message is not sent.
void LiveWebServer::send(Client &client, const QString &json, qint64 size)
{
    QWebSocket *socket = client.socket;
    if (!socket)
        return;
    if (client.pending + size > m_limits.sendCap) {
        cut(QStringLiteral("unsent"),
            QStringLiteral("Host: (%1) klient nepřebírá data, neodeslaných %2 bajtů přesáhlo limit %3 bajtů, spojení "
                           "uzavřeno")
                .arg(peer(socket))
                .arg(client.pending + size)
                .arg(m_limits.sendCap));
        removeClient(socket);
        socket->abort();
        return;
    }
    client.pending += size;
    socket->sendTextMessage(json);
}

// Expired sockets are collected first, because dropConnection() changes the map. A closing
// connection expires at its linger deadline, any other after idleTimeoutMs without an answered
// request. Only the latter is logged.
void LiveWebServer::checkConnections()
{
    const qint64 now = Clock::monotonicMs();
    if (m_acceptPaused && m_server) {
        m_acceptPaused = false;
        m_server->resumeAccepting();
    }
    QList<QTcpSocket *> expired;
    for (const auto &c : std::as_const(m_connections)) {
        if (c->closing ? now >= c->closeDeadlineMs : now - c->lastActiveMs >= m_limits.idleTimeoutMs)
            expired.append(c->socket);
    }
    for (QTcpSocket *socket : std::as_const(expired)) {
        const auto it = m_connections.constFind(socket);
        if (it == m_connections.constEnd() || !socket)
            continue;
        if (!it.value()->closing)
            cut(QStringLiteral("idle"),
                QStringLiteral("spojení nečinné déle než %1 s, uzavřeno").arg(m_limits.idleTimeoutMs / 1000));
        dropConnection(socket);
        socket->abort();
    }
    QList<QWebSocket *> quiet;
    for (Client &c : m_clients) {
        if (!c.socket)
            continue;
        const qint64 idle = now - c.lastActiveMs;
        // With 60 s, a client quiet for 30 s is pinged once, and one still quiet at 60 s is
        // closed.
        if (idle >= m_limits.idleTimeoutMs) {
            quiet.append(c.socket);
        } else if (idle >= m_limits.idleTimeoutMs / 2 && !c.pinged) {
            // A phone that is still there answers at once.
            c.pinged = true;
            c.socket->ping();
        }
    }
    for (QWebSocket *socket : std::as_const(quiet)) {
        cut(QStringLiteral("idle"),
            QStringLiteral("spojení nečinné déle než %1 s, uzavřeno").arg(m_limits.idleTimeoutMs / 1000));
        removeClient(socket);
        socket->abort();
    }
}

// The cause groups lines ("files", "full", "request", "unsent", "idle"). m_cuts makes the line
// from the cause, the time and the text; an empty result logs nothing.
void LiveWebServer::cut(const QString &cause, const QString &text)
{
    const QString line = m_cuts.line(cause, Clock::monotonicMs(), timeStamp() + u' ' + text);
    if (!line.isEmpty())
        logError(line);
}

// When the log reaches kLogLimit lines it is emptied before the next line is added, so it never
// holds more than kLogLimit. Each line also goes to the "lapora.web" logging category and to
// errorLogged.
void LiveWebServer::logError(const QString &line)
{
    if (errorLog.size() >= kLogLimit)
        errorLog.clear();
    errorLog.append(line);
    qCWarning(lcWeb).noquote() << line;
    Q_EMIT errorLogged(line);
}
