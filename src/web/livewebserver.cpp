#include "web/livewebserver.h"

#include "common/clock.h"
#include "web/livepage.h"

#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QWebSocket>

Q_LOGGING_CATEGORY(lcWeb, "lapora.web")

namespace {

QString timeStamp()
{
    return lapora::toQDateTime(Clock::now()).toString(QStringLiteral("hh:mm:ss: "));
}

QHttpServerResponse noStore(QHttpServerResponse response)
{
    response.setHeader("Cache-Control", "no-store");
    return response;
}

} // namespace

LiveWebServer::LiveWebServer(std::function<QJsonObject()> snapshot, QObject *parent)
    : QObject(parent)
    , m_snapshot(std::move(snapshot))
{
    m_pushTimer.setSingleShot(true);
    m_pushTimer.setInterval(0);
    connect(&m_pushTimer, &QTimer::timeout, this, &LiveWebServer::pushNow);
}

LiveWebServer::~LiveWebServer()
{
    stop();
}

bool LiveWebServer::start(quint16 port)
{
    stop();
    m_port = port;
    auto tcp = std::make_unique<QTcpServer>();
    if (!tcp->listen(QHostAddress::Any, port)) {
        m_lastError = QStringLiteral("port %1: %2").arg(port).arg(tcp->errorString());
        if (tcp->serverError() == QAbstractSocket::SocketAccessError && port < 1024)
            m_lastError += QStringLiteral(" (porty pod 1024 smí otevřít jen správce systému)");
        else if (tcp->serverError() == QAbstractSocket::AddressInUseError)
            m_lastError += QStringLiteral(" (port používá jiný program)");
        if (m_lastError != m_reportedError) {
            m_reportedError = m_lastError;
            logError(timeStamp() + QStringLiteral(" Webový server nelze spustit, ") + m_lastError);
        }
        return false;
    }
    m_lastError.clear();
    m_reportedError.clear();
    takeSnapshot();

    m_http = std::make_unique<QHttpServer>();
    m_http->route(QStringLiteral("/"), QHttpServerRequest::Method::Get, [] {
        return noStore(QHttpServerResponse(QByteArrayLiteral("text/html; charset=utf-8"), LiveWebServer::pageHtml()));
    });
    m_http->route(QStringLiteral("/api/race"), QHttpServerRequest::Method::Get,
        [this] { return noStore(QHttpServerResponse(QByteArrayLiteral("application/json"), m_json)); });
    // The WebSocket handshake is handed over only for a path with a route that answers nothing
    // itself; a plain request there is refused.
    m_http->route(QStringLiteral("/ws"), QHttpServerRequest::Method::Get,
        [](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            if (request.value(QByteArrayLiteral("upgrade")).compare(QByteArrayLiteral("websocket"), Qt::CaseInsensitive)
                != 0)
                responder.write(QHttpServerResponder::StatusCode::BadRequest);
        });
    // Everything else, other methods included, is not found: the server changes nothing.
    m_http->afterRequest([](QHttpServerResponse &&response) {
        response.setHeader("X-Content-Type-Options", "nosniff");
        return std::move(response);
    });
    connect(m_http.get(), &QAbstractHttpServer::newWebSocketConnection, this, &LiveWebServer::onNewWebSocket);
    m_http->bind(tcp.release());
    return true;
}

void LiveWebServer::stop()
{
    m_pushTimer.stop();
    const QList<Client> clients = m_clients;
    m_clients.clear();
    for (const Client &c : clients) {
        c.socket->disconnect(this);
        c.socket->abort();
        c.socket->deleteLater();
    }
    m_http.reset();
    if (!clients.isEmpty())
        Q_EMIT clientsChanged();
}

bool LiveWebServer::isActive() const
{
    if (!m_http)
        return false;
    const auto servers = m_http->servers();
    return !servers.isEmpty() && servers.first()->isListening();
}

QString LiveWebServer::pageAddress(const QString &host, quint16 port)
{
    return QStringLiteral("http://%1:%2/").arg(host).arg(port);
}

QByteArray LiveWebServer::pageHtml()
{
    return LivePage::html();
}

void LiveWebServer::takeSnapshot()
{
    QJsonObject o = m_snapshot ? m_snapshot() : QJsonObject();
    o.insert(QStringLiteral("seq"), m_seq);
    m_json = QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void LiveWebServer::pushNow()
{
    m_pushTimer.stop();
    if (!isActive())
        return;
    ++m_seq;
    takeSnapshot();
    const QList<Client> clients = m_clients;
    const QString text = QString::fromUtf8(m_json);
    for (const Client &c : clients)
        send(c.socket, text, m_json.size());
    Q_EMIT pushed(m_seq);
}

void LiveWebServer::onNewWebSocket()
{
    while (m_http && m_http->hasPendingWebSocketConnections()) {
        QWebSocket *socket = m_http->nextPendingWebSocketConnection().release();
        socket->setParent(this);
        if (socket->requestUrl().path() != QLatin1String("/ws")) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            socket->deleteLater();
            continue;
        }
        m_clients.append({ socket, 0 });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { removeClient(socket); });
        connect(socket, &QWebSocket::bytesWritten, this, [this, socket](qint64 bytes) {
            for (Client &c : m_clients)
                if (c.socket == socket)
                    c.pending = std::max<qint64>(0, c.pending - bytes);
        });
        // What a client sends is read and dropped.
        socket->setReadBufferSize(64 * 1024);
        Q_EMIT clientsChanged();
        // A new client gets the race at once.
        send(socket, QString::fromUtf8(m_json), m_json.size());
    }
}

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

void LiveWebServer::send(QWebSocket *socket, const QString &json, qint64 size)
{
    Client *client = nullptr;
    for (Client &c : m_clients)
        if (c.socket == socket)
            client = &c;
    if (!client)
        return;
    if (client->pending + size > m_sendCap) {
        logError(timeStamp() + QStringLiteral(" Host: (") + socket->peerAddress().toString()
            + QStringLiteral(
                ") Error: klient nepřebírá data, neodeslaných %1 bajtů přesáhlo limit %2 bajtů, spojení uzavřeno")
                  .arg(client->pending + size)
                  .arg(m_sendCap));
        removeClient(socket);
        socket->abort();
        return;
    }
    client->pending += size;
    socket->sendTextMessage(json);
}

void LiveWebServer::logError(const QString &line)
{
    if (errorLog.size() >= kLogLimit)
        errorLog.clear();
    errorLog.append(line);
    qCWarning(lcWeb).noquote() << line;
}

bool LiveWebServer::isOn(Output o) const
{
    return (o == Output::TcpServer1 || o == Output::TcpServer2) && isActive();
}

void LiveWebServer::refresh(Output o, bool raceRunning)
{
    (void)raceRunning;
    if (isOn(o) && !m_pushTimer.isActive())
        m_pushTimer.start();
}
