/*
 * Runs one listening TCP server and its list of Client records, and enforces ServerLimits on every
 * connection. onNewConnection admits or refuses sockets and wires their signals; onReadyRead drops
 * incoming bytes and reports requestReceived, while answer and onBytesWritten count unsent answers
 * to pause and resume reading. send is the single path that writes and applies the unsent-data
 * cap, and sendToAll and answer go through it. checkConnections is meant to run periodically: it
 * resumes a paused accept and closes clients idle past the limit. closeClient and removeClient
 * keep m_clients and the connection log in step, and each signal reports list or log changes to
 * the owner.
 */
#include "tcp/tcpserverchannel.h"

#include "common/clock.h"
#include "common/filebudget.h"
#include "common/timevalue.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcTcp, "lapora.tcp")

namespace {

// Maps a socket error to the event name written in the error log; any error not listed here is
// logged as eeGeneral.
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
    // toIPv4Address also succeeds for an IPv4-mapped IPv6 address, which is how the dual-stack
    // server reports IPv4 peers.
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
    // Stopping first means a restart drops the old server and all its clients before listening
    // again.
    stop();
    m_port = port;
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &TcpServerChannel::onNewConnection);
    // Out of descriptors the server stops accepting; the check resumes it.
    connect(m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        // The flag tells checkConnections to call resumeAccepting on its next run.
        m_acceptPaused = true;
        cut(QStringLiteral("files"), QStringLiteral("spojení nelze přijmout: ") + m_server->errorString());
    });
    // The pending queue holds at least 30 connections: with maxConnections 100 it is 100, with 10
    // it is still 30.
    m_server->setMaxPendingConnections(std::max(30, m_limits.maxConnections));
    if (m_server->listen(QHostAddress::Any, port)) {
        // A successful listen forgets earlier listen errors and cuts, so a later failure is
        // reported again.
        m_lastListenError.clear();
        m_cuts.clear();
        m_reportedListenError.clear();
        Q_EMIT clientsChanged();
        return true;
    }
    m_lastListenError = QStringLiteral("port %1: %2").arg(port).arg(m_server->errorString());
    // The extra hints only explain the two causes that a user can act on; other errors keep just
    // Qt's text.
    if (m_server->serverError() == QAbstractSocket::SocketAccessError && port < 1024)
        m_lastListenError += QStringLiteral(" (porty pod 1024 smí otevřít jen správce systému)");
    else if (m_server->serverError() == QAbstractSocket::AddressInUseError)
        m_lastListenError += QStringLiteral(" (port používá jiný program)");
    // Supervision retries every second: the reason is logged once, not at every try.
    if (m_lastListenError != m_reportedListenError) {
        // Remembered so that the next identical failure in the once-a-second retry is not logged
        // again.
        m_reportedListenError = m_lastListenError;
        appendError(timeStamp() + QStringLiteral(" Server nelze spustit, ") + m_lastListenError);
        qCWarning(lcTcp).noquote() << m_name << m_lastListenError;
    }
    // Deleting the failed server leaves m_server null, so isActive() is false and the next start
    // builds a new one.
    delete m_server;
    m_server = nullptr;
    Q_EMIT clientsChanged();
    return false;
}

void TcpServerChannel::stop()
{
    // The list is copied and cleared first; disconnecting each socket from this object keeps
    // onDisconnected from logging or removing clients while they are torn down.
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
    // clientsChanged is emitted only when there were clients to drop.
    if (!clients.isEmpty())
        Q_EMIT clientsChanged();
}

bool TcpServerChannel::isActive() const
{
    return m_server && m_server->isListening();
}

void TcpServerChannel::onNewConnection()
{
    // Takes every pending connection in one go, since one newConnection signal can stand for
    // several.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Connected before the checks below, so a socket refused there is also deleted once it has
        // disconnected.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The descriptors at the top of the budget belong to the race path.
        if (FileBudget::inReserve(socket->socketDescriptor())) {
            cut(QStringLiteral("files"),
                QStringLiteral("otevřených souborů je téměř tolik, kolik program smí mít, spojení odmítnuto"));
            socket->abort();
            continue;
        }
        // At the limit the oldest idle client makes room; only when none is idle is the newcomer
        // refused, so with maxConnections 100 and all 100 busy the 101st is closed.
        if (int(m_clients.size()) >= m_limits.maxConnections && !closeOldestIdle()) {
            cut(QStringLiteral("full"),
                QStringLiteral("klientů je %1 (limit), žádný není nečinný, nové spojení odmítnuto eeConnect")
                    .arg(m_clients.size()));
            socket->disconnectFromHost();
            continue;
        }
        Client c;
        // Ids count up from 1 and are not reused while this channel lives.
        c.id = m_nextId++;
        c.connectTime = lapora::toQDateTime(Clock::now()).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss: "));
        c.address = dottedAddress(socket->peerAddress());
        // When the peer's name is empty the host shown in the logs is the dotted address.
        c.host = socket->peerName().isEmpty() ? c.address : socket->peerName();
        c.port = socket->peerPort();
        c.handle = socket->socketDescriptor();
        c.socket = socket;
        // The monotonic clock drives the idle timeout, so a change of wall-clock time cannot cut
        // or keep a client.
        c.lastActiveMs = Clock::monotonicMs();
        // Nothing a client sends is kept: the request is read and dropped.
        socket->setReadBufferSize(64 * 1024);
        m_clients.append(c);
        connectionLog.append(timeStamp() + QStringLiteral(" Connect: (") + c.host + u')');
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { onError(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { onBytesWritten(socket); });
        Q_EMIT clientsChanged();
        Q_EMIT logsChanged();
        // Emitted last, when the client is already listed, because send() finds only listed
        // sockets.
        Q_EMIT clientConnected(socket);
    }
}

void TcpServerChannel::onReadyRead(QTcpSocket *socket)
{
    Client *c = findClient(socket);
    if (!c)
        return;
    // A client that does not take its answers is not read until it does: what it sends waits in
    // the kernel, not here.
    if (c->unanswered >= m_limits.maxUnanswered && socket->bytesToWrite() > 0)
        return;
    const qint64 available = socket->bytesAvailable();
    if (available <= 0)
        return;
    // The bytes are thrown away unread; only the fact that something arrived matters here.
    socket->skip(available);
    // Qt stops reading from the kernel while its read buffer is full and starts again only when
    // the socket is read with its buffer empty: ask for a byte that is not there.
    char none;
    socket->read(&none, 1);
    c->lastActiveMs = Clock::monotonicMs();
    // Emitted after the bytes are gone, so the owner learns only that a request came, never its
    // content.
    Q_EMIT requestReceived(socket);
}

void TcpServerChannel::onBytesWritten(QTcpSocket *socket)
{
    Client *c = findClient(socket);
    // Acts only once everything queued for the client has been written.
    if (!c || socket->bytesToWrite() > 0)
        return;
    c->lastActiveMs = Clock::monotonicMs();
    // Whether reading was paused must be read before the counter is reset.
    const bool waited = c->unanswered >= m_limits.maxUnanswered;
    c->unanswered = 0;
    // Bytes that arrived while reading was paused raise no new readyRead, so they are read here
    // instead.
    if (waited && socket->bytesAvailable() > 0)
        onReadyRead(socket);
}

bool TcpServerChannel::closeOldestIdle()
{
    QTcpSocket *oldest = nullptr;
    qint64 oldestMs = 0;
    for (const Client &c : std::as_const(m_clients)) {
        // A client counts as idle only with nothing waiting in either direction.
        if (!c.socket || c.socket->bytesToWrite() > 0 || c.socket->bytesAvailable() > 0)
            continue;
        // The client with the smallest lastActiveMs, that is the longest without any exchange, is
        // chosen.
        if (!oldest || c.lastActiveMs < oldestMs) {
            oldest = c.socket;
            oldestMs = c.lastActiveMs;
        }
    }
    if (!oldest)
        return false;
    cut(QStringLiteral("full"),
        QStringLiteral("klientů je %1 (limit), nejdéle nečinný odpojen pro nového").arg(m_limits.maxConnections));
    closeClient(oldest);
    return true;
}

void TcpServerChannel::checkConnections()
{
    // Resumes the accept paused by an accept error, once per failure.
    if (m_acceptPaused && m_server) {
        m_acceptPaused = false;
        m_server->resumeAccepting();
    }
    const qint64 now = Clock::monotonicMs();
    // The idle sockets are gathered first because closeClient changes m_clients; the QPointers
    // turn null for any socket deleted meanwhile.
    QList<QPointer<QTcpSocket>> idle;
    for (const Client &c : std::as_const(m_clients))
        if (c.socket && now - c.lastActiveMs >= m_limits.idleTimeoutMs)
            idle.append(c.socket);
    for (const QPointer<QTcpSocket> &s : std::as_const(idle)) {
        if (!s)
            continue;
        cut(QStringLiteral("idle"),
            QStringLiteral("klient nečinný déle než %1 s, odpojen").arg(m_limits.idleTimeoutMs / 1000));
        closeClient(s);
    }
}

void TcpServerChannel::cut(const QString &cause, const QString &text)
{
    // CutLog returns an empty line when this cause is not to be logged again, and then nothing is
    // written.
    const QString line = m_cuts.line(cause, Clock::monotonicMs(), timeStamp() + u' ' + text);
    if (line.isEmpty())
        return;
    appendError(line);
    qCWarning(lcTcp).noquote() << m_name << line;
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
    // The log line carries the error's number and its event name, for example eeReceive for a
    // network error.
    appendError(timeStamp() + QStringLiteral(" Host: (") + c->host + QStringLiteral(") Error: ")
        + QString::number(int(error)) + u' ' + eventName(error));
    closeClient(socket);
}

void TcpServerChannel::closeClient(QTcpSocket *socket)
{
    // Unlike onDisconnected this closes the socket itself: the client is removed and logged first,
    // then disconnected from this object so no second Disconnect line is written.
    Client *c = findClient(socket);
    if (!c)
        return;
    connectionLog.append(timeStamp() + QStringLiteral(" Disconnect: (") + c->host + u')');
    removeClient(socket);
    socket->disconnect(this);
    socket->abort();
    // deleteLater, not delete, because this can run inside the socket's own signal, as it does
    // from onError.
    socket->deleteLater();
    Q_EMIT logsChanged();
}

void TcpServerChannel::removeClient(QTcpSocket *socket)
{
    // clientsChanged is emitted only when the socket was in the list.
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
    // Returns a pointer into m_clients, valid only until the list next changes.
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
    // The cap covers what is already queued plus the new bytes: with the default 1048576 bytes,
    // 1000000 queued plus 60000 new gives 1060000, and the client is closed.
    if (socket->bytesToWrite() + bytes.size() > m_limits.sendCap) {
        cut(QStringLiteral("unsent"),
            QStringLiteral("Host: (") + c->host
                + QStringLiteral(") Error: klient nepřebírá data, neodeslaných %1 bajtů přesáhlo limit %2 bajtů, "
                                 "spojení uzavřeno eeSend")
                      .arg(socket->bytesToWrite() + bytes.size())
                      .arg(m_limits.sendCap));
        closeClient(socket);
        return false;
    }
    // A partial write counts as a failure and closes the client as well.
    if (socket->write(bytes) != bytes.size()) {
        appendError(timeStamp() + QStringLiteral(" Host: (") + c->host + QStringLiteral(") Error: ")
            + QString::number(int(socket->error())) + QStringLiteral(" eeSend"));
        closeClient(socket);
        return false;
    }
    // Into the kernel now: when the client has half-closed, Qt closes the socket as soon as it sees
    // the end of file, and bytes still in Qt's buffer would be lost.
    socket->flush();
    return true;
}

bool TcpServerChannel::answer(QTcpSocket *socket, const QByteArray &bytes)
{
    if (!send(socket, bytes))
        return false;
    Client *c = findClient(socket);
    // An answer taken by the kernel at once is not counted; only one still waiting in Qt's buffer
    // raises unanswered.
    if (c && socket->bytesToWrite() > 0)
        ++c->unanswered;
    return true;
}

int TcpServerChannel::sendToAll(const QByteArray &bytes)
{
    int sent = 0;
    // send() may close a client and change the list.
    QList<QPointer<QTcpSocket>> sockets;
    for (const Client &c : std::as_const(m_clients))
        sockets.append(c.socket);
    // A socket already deleted by an earlier close in this loop shows as a null pointer and is
    // skipped.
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
    // A log over its limit is emptied completely, not cut back to the newest lines.
    auto trim = [&changed](QStringList &log, int limit) {
        if (log.size() > limit) {
            log.clear();
            changed = true;
        }
    };
    trim(dataLog, dataLimit);
    trim(connectionLog, otherLimit);
    trim(errorLog, otherLimit);
    // logsChanged is emitted once, and only when a log was actually emptied.
    if (changed)
        Q_EMIT logsChanged();
}
