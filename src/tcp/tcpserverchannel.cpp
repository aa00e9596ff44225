#include "tcp/tcpserverchannel.h"

#include "common/clock.h"
#include "common/timevalue.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcTcp, "lapora.tcp")

namespace {

QString eventName(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("eeConnect");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("eeDisconnect");
    case QAbstractSocket::DatagramTooLargeError:
    case QAbstractSocket::TemporaryError:
        return QStringLiteral("eeSend");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("eeReceive");
    default:
        return QStringLiteral("eeGeneral");
    }
}

// An IPv4 client of the dual-stack server shows as 192.168.1.20, not ::ffff:192.168.1.20.
QString dottedAddress(const QHostAddress &address)
{
    bool ipv4 = false;
    const quint32 v4 = address.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(v4).toString() : address.toString();
}

} // namespace

TcpServerChannel::TcpServerChannel(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
}

TcpServerChannel::~TcpServerChannel()
{
    stop();
}

QString TcpServerChannel::timeStamp()
{
    return lapora::toQDateTime(Clock::now()).toString(QStringLiteral("hh:mm:ss: "));
}

bool TcpServerChannel::start(quint16 port)
{
    stop();
    m_port = port;
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &TcpServerChannel::onNewConnection);
    if (m_server->listen(QHostAddress::Any, port)) {
        m_lastListenError.clear();
        m_reportedListenError.clear();
        Q_EMIT clientsChanged();
        return true;
    }
    m_lastListenError = QStringLiteral("port %1: %2").arg(port).arg(m_server->errorString());
    if (m_server->serverError() == QAbstractSocket::SocketAccessError && port < 1024)
        m_lastListenError += QStringLiteral(" (porty pod 1024 smí otevřít jen správce systému)");
    else if (m_server->serverError() == QAbstractSocket::AddressInUseError)
        m_lastListenError += QStringLiteral(" (port používá jiný program)");
    // Supervision retries every second: the reason is logged once, not at every try.
    if (m_lastListenError != m_reportedListenError) {
        m_reportedListenError = m_lastListenError;
        appendError(timeStamp() + QStringLiteral(" Server nelze spustit, ") + m_lastListenError);
        qCWarning(lcTcp).noquote() << m_name << m_lastListenError;
    }
    delete m_server;
    m_server = nullptr;
    Q_EMIT clientsChanged();
    return false;
}

void TcpServerChannel::stop()
{
    const QList<Client> clients = m_clients;
    m_clients.clear();
    for (const Client &c : clients) {
        if (!c.socket)
            continue;
        c.socket->disconnect(this);
        c.socket->abort();
        c.socket->deleteLater();
    }
    // The server's sockets are its children and go with it.
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (!clients.isEmpty())
        Q_EMIT clientsChanged();
}

bool TcpServerChannel::isActive() const
{
    return m_server && m_server->isListening();
}

void TcpServerChannel::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        Client c;
        c.id = m_nextId++;
        c.connectTime = lapora::toQDateTime(Clock::now()).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss: "));
        c.address = dottedAddress(socket->peerAddress());
        c.host = socket->peerName().isEmpty() ? c.address : socket->peerName();
        c.port = socket->peerPort();
        c.handle = socket->socketDescriptor();
        c.socket = socket;
        // Nothing a client sends is kept: the request is read and dropped.
        socket->setReadBufferSize(64 * 1024);
        m_clients.append(c);
        connectionLog.append(timeStamp() + QStringLiteral(" Connect: (") + c.host + u')');
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { onError(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        Q_EMIT clientsChanged();
        Q_EMIT logsChanged();
    }
}

void TcpServerChannel::onReadyRead(QTcpSocket *socket)
{
    if (!findClient(socket))
        return;
    const qint64 available = socket->bytesAvailable();
    if (available <= 0)
        return;
    socket->skip(available);
    Q_EMIT requestReceived(socket);
}

void TcpServerChannel::onDisconnected(QTcpSocket *socket)
{
    Client *c = findClient(socket);
    if (!c)
        return;
    connectionLog.append(timeStamp() + QStringLiteral(" Disconnect: (") + c->host + u')');
    removeClient(socket);
    Q_EMIT logsChanged();
}

void TcpServerChannel::onError(QTcpSocket *socket)
{
    Client *c = findClient(socket);
    if (!c)
        return;
    const QAbstractSocket::SocketError error = socket->error();
    // A client that closes its end is an ordinary disconnect, not a fault.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    appendError(timeStamp() + QStringLiteral(" Host: (") + c->host + QStringLiteral(") Error: ")
        + QString::number(int(error)) + u' ' + eventName(error));
    closeClient(socket);
}

void TcpServerChannel::closeClient(QTcpSocket *socket)
{
    Client *c = findClient(socket);
    if (!c)
        return;
    connectionLog.append(timeStamp() + QStringLiteral(" Disconnect: (") + c->host + u')');
    removeClient(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    Q_EMIT logsChanged();
}

void TcpServerChannel::removeClient(QTcpSocket *socket)
{
    for (qsizetype i = 0; i < m_clients.size(); ++i) {
        if (m_clients[i].socket == socket) {
            m_clients.removeAt(i);
            Q_EMIT clientsChanged();
            return;
        }
    }
}

TcpServerChannel::Client *TcpServerChannel::findClient(const QTcpSocket *socket)
{
    for (Client &c : m_clients)
        if (c.socket == socket)
            return &c;
    return nullptr;
}

bool TcpServerChannel::send(QTcpSocket *socket, const QByteArray &bytes)
{
    Client *c = findClient(socket);
    if (!c || !socket)
        return false;
    if (socket->bytesToWrite() + bytes.size() > m_sendCap) {
        appendError(timeStamp() + QStringLiteral(" Host: (") + c->host
            + QStringLiteral(") Error: klient nepřebírá data, neodeslaných %1 bajtů přesáhlo limit %2 bajtů, spojení "
                             "uzavřeno eeSend")
                  .arg(socket->bytesToWrite() + bytes.size())
                  .arg(m_sendCap));
        closeClient(socket);
        return false;
    }
    if (socket->write(bytes) != bytes.size()) {
        appendError(timeStamp() + QStringLiteral(" Host: (") + c->host + QStringLiteral(") Error: ")
            + QString::number(int(socket->error())) + QStringLiteral(" eeSend"));
        closeClient(socket);
        return false;
    }
    return true;
}

int TcpServerChannel::sendToAll(const QByteArray &bytes)
{
    int sent = 0;
    // send() may close a client and change the list.
    QList<QPointer<QTcpSocket>> sockets;
    for (const Client &c : std::as_const(m_clients))
        sockets.append(c.socket);
    for (const QPointer<QTcpSocket> &s : sockets)
        if (s && send(s, bytes))
            ++sent;
    return sent;
}

void TcpServerChannel::appendDataLog(const QStringList &lines)
{
    dataLog.append(lines);
    Q_EMIT logsChanged();
}

void TcpServerChannel::appendError(const QString &line)
{
    errorLog.append(line);
    Q_EMIT logsChanged();
}

void TcpServerChannel::trimLogs(int dataLimit, int otherLimit)
{
    bool changed = false;
    auto trim = [&changed](QStringList &log, int limit) {
        if (log.size() > limit) {
            log.clear();
            changed = true;
        }
    };
    trim(dataLog, dataLimit);
    trim(connectionLog, otherLimit);
    trim(errorLog, otherLimit);
    if (changed)
        Q_EMIT logsChanged();
}
