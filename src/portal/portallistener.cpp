/*
 * Puts per-client limits on the sockets behind the results site, as a QTcpServer that accepts each
 * connection and then hands it to the HTTP server as a pending connection. Each accepted socket
 * gets an entry in m_connections holding its last activity time and the bytes received since its
 * last answer. Read and write signals update that entry, and PortalServer calls answered() after
 * each response to reset the byte count. A one-second timer closes connections that have gone
 * quiet for too long. Refusals and cuts are written out through m_cuts.
 */
#include "portal/portallistener.h"

#include <QLoggingCategory>
#include <QTcpSocket>

Q_DECLARE_LOGGING_CATEGORY(lcPortal)

namespace {

const QByteArray kFull
    = QByteArrayLiteral("HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
                        "Content-Length: 33\r\nConnection: close\r\nRetry-After: 5\r\n\r\n"
                        "Server je plný, zkuste to znovu.");
const QByteArray kTooLarge = QByteArrayLiteral("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\n"
                                               "Connection: close\r\n\r\n");

} // namespace

PortalListener::PortalListener(QObject *parent)
    : QTcpServer(parent)
{
    // All activity times are milliseconds on this one monotonic clock, counted from construction,
    // so wall-clock changes cannot make a connection look idle.
    m_clock.start();
    // With a one-second check and the default 60000 ms limit, an idle connection is closed between
    // 60 and 61 s after its last activity.
    m_checkTimer.setInterval(1000);
    connect(&m_checkTimer, &QTimer::timeout, this, &PortalListener::checkConnections);
    m_checkTimer.start();
}

void PortalListener::incomingConnection(qintptr descriptor)
{
    // Only tracked entries count. Refused sockets are never inserted, and cut sockets are removed
    // at once, so neither holds a slot while it finishes closing.
    if (connectionCount() >= m_limits.maxConnections) {
        refuse(descriptor);
        return;
    }
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // An answer goes out in more than one write: without this its tail would wait for the
    // client's delayed acknowledgement.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Activity starts at the accept time and the byte count at zero, so a client that connects and
    // never sends is still closed by the idle check.
    m_connections.insert(socket, { socket, m_clock.elapsed(), 0 });
    // Connected before the HTTP server connects its own: the size is checked before it parses.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    // Writing counts as activity, so a slow client still downloading a long answer is not closed
    // as idle.
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
        const auto it = m_connections.find(socket);
        if (it != m_connections.end())
            it->lastActiveMs = m_clock.elapsed();
    });
    // The pointer is used only as a hash key here, never dereferenced. The entry goes however the
    // socket is destroyed, whether through deleteLater after a disconnect or with its parent.
    connect(socket, &QObject::destroyed, this, [this, socket] { m_connections.remove(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    addPendingConnection(socket);
}

void PortalListener::onReadyRead(QTcpSocket *socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->lastActiveMs = m_clock.elapsed();
    // The HTTP server reads whatever has come each time, so what is available now came since.
    it->received += socket->bytesAvailable();
    // With the default limit of 40960 bytes, reads of 30000 and then 12000 bytes reach 42000 and
    // cut the connection. Because answered() resets the count, each request on a kept-alive
    // connection gets the full budget.
    if (it->received <= m_limits.maxRequestBytes)
        return;
    cut(QStringLiteral("request"),
        QStringLiteral("a request of more than %1 bytes; the connection is closed").arg(m_limits.maxRequestBytes));
    // Nobody else reads this connection any more: the answer is 413 and the connection closes.
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    socket->readAll();
    socket->write(kTooLarge);
    socket->disconnectFromHost();
    // Once removed, the socket no longer counts toward maxConnections and the idle check skips it.
    m_connections.remove(socket);
    // The socket is the timer's context, so if the socket is deleted first the abort is never
    // called. Otherwise a client that keeps the connection open is forced off after 2 s.
    QTimer::singleShot(2000, socket, [socket] { socket->abort(); });
}

void PortalListener::answered(QTcpSocket *socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->received = 0;
    it->lastActiveMs = m_clock.elapsed();
}

void PortalListener::checkConnections()
{
    // Idle sockets are collected first and aborted afterwards, so m_connections is never changed
    // while it is being iterated. A null QPointer marks a socket that is already gone.
    const qint64 now = m_clock.elapsed();
    QList<QTcpSocket *> idle;
    for (const Connection &c : std::as_const(m_connections))
        if (c.socket && now - c.lastActiveMs > m_limits.idleTimeoutMs)
            idle.append(c.socket);
    for (QTcpSocket *socket : idle) {
        cut(QStringLiteral("idle"),
            QStringLiteral("a connection idle for %1 s closed").arg(m_limits.idleTimeoutMs / 1000));
        m_connections.remove(socket);
        socket->abort();
    }
}

void PortalListener::refuse(qintptr descriptor)
{
    cut(QStringLiteral("full"), QStringLiteral("%1 connections open; a new one refused").arg(m_limits.maxConnections));
    // This socket is never tracked and never handed to the HTTP server. It only carries the 503
    // answer and then closes, with the same 2 s abort as a cut request.
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(kFull);
    socket->disconnectFromHost();
    QTimer::singleShot(2000, socket, [socket] { socket->abort(); });
}

void PortalListener::cut(const QString &cause, const QString &text)
{
    // m_cuts decides whether a line is produced at all; an empty line means nothing is logged.
    const QString line = m_cuts.line(cause, m_clock.elapsed(), text);
    if (!line.isEmpty())
        qCWarning(lcPortal, "%s", qPrintable(line));
}
