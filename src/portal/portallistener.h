#pragma once

#include "tcp/cutlog.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

// The results site's listening socket with what one client may hold of it, as the live web
// server limits its clients: at most maxConnections connections (one more is answered 503 and
// closed), a connection idle for idleTimeoutMs closed, and a request that grows past
// maxRequestBytes before it is answered cut with 413. The HTTP itself is Qt's (PortalServer);
// this only sees the bytes come and go. Every cut is logged once per cause.
class PortalListener : public QTcpServer
{
    Q_OBJECT

public:
    struct Limits {
        int maxConnections = 500;
        qint64 idleTimeoutMs = 60 * 1000;
        qint64 maxRequestBytes = 8192 + 32768; // request line and headers; the site takes no body
    };

    explicit PortalListener(QObject *parent = nullptr);

    void setLimits(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }
    int connectionCount() const { return int(m_connections.size()); }
    // Cuts of one cause since the start ("full", "idle", "request").
    int cutCount(const QString &cause) const { return m_cuts.count(cause); }

    // A request on this connection was answered: the next one starts.
    void answered(QTcpSocket *socket);
    // Closes the connections idle for too long (the once-a-second check).
    void checkConnections();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        qint64 lastActiveMs = 0;
        qint64 received = 0; // bytes since the last answer
    };

    void onReadyRead(QTcpSocket *socket);
    void refuse(qintptr descriptor);
    void cut(const QString &cause, const QString &text);

    Limits m_limits;
    QHash<QTcpSocket *, Connection> m_connections;
    QElapsedTimer m_clock;
    QTimer m_checkTimer;
    CutLog m_cuts;
};
