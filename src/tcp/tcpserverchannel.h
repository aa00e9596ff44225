#pragma once

#include "tcp/cutlog.h"
#include "tcp/serverlimits.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

// One of the program's TCP servers: listens on its port on the main thread, keeps its clients,
// its connection log and error log, sends to one client or to all. What a client's request gets
// is the owner's business (requestReceived).
//
// A client that does not read cannot make the program's memory grow: when its unsent data would
// pass the cap, the connection is closed and the error log says so. The limits (ServerLimits)
// hold for every client: at most maxConnections (a new client closes the oldest idle one, or is
// closed itself when none is idle), closed after the idle time without any exchange, no more
// requests read while maxUnanswered answers are unsent. A connection whose descriptor reaches into
// the program's reserve of open files is closed at once (FileBudget). Each cut is logged once per
// cause (CutLog). An answer is flushed to the kernel in the handler that makes it, so a client that
// sends its request and half-closes gets it. A port that cannot be
// listened on leaves the server inactive; the error log says why once, until the reason
// changes or the server listens again.
class TcpServerChannel : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kDefaultSendCap = ServerLimits::kDefaultSendCap;

    struct Client {
        int id = 0;
        QString connectTime; // "dd.MM.yyyy hh:mm:ss: "
        QString host;
        QString address;
        quint16 port = 0;
        qintptr handle = -1;
        QPointer<QTcpSocket> socket;
        qint64 lastActiveMs = 0;
        int unanswered = 0;
    };

    explicit TcpServerChannel(const QString &name, QObject *parent = nullptr);
    ~TcpServerChannel() override;

    const QString &name() const { return m_name; }

    // Stops the server, drops its clients and listens on the port (any address). False when it
    // could not listen; lastListenError() says why.
    bool start(quint16 port);
    // Stops listening and closes every client.
    void stop();
    bool isActive() const;
    quint16 port() const { return m_port; }
    QString lastListenError() const { return m_lastListenError; }

    const QList<Client> &clients() const { return m_clients; }
    int clientCount() const { return int(m_clients.size()); }

    // Sends the bytes to one client; false (and the connection closed) when they would pass its
    // cap of unsent data or the socket refuses them.
    bool send(QTcpSocket *socket, const QByteArray &bytes);
    // Sends the answer to a client's request (counted against maxUnanswered until it is taken).
    bool answer(QTcpSocket *socket, const QByteArray &bytes);
    // Sends the bytes to every client; a client that fails is closed and the rest are served.
    // Returns the number of clients that took them.
    int sendToAll(const QByteArray &bytes);

    void setSendCap(qint64 bytes) { m_limits.sendCap = bytes; }
    qint64 sendCap() const { return m_limits.sendCap; }
    void setLimits(const ServerLimits &limits) { m_limits = limits; }
    const ServerLimits &limits() const { return m_limits; }
    // Cuts of one cause since the start ("full", "idle", "unsent", "files").
    int cutCount(const QString &cause) const { return m_cuts.count(cause); }

    // The once-a-second check: closes clients idle for longer than the idle time and resumes
    // accepting after a failed accept.
    void checkConnections();

    // The logs the service window shows.
    QStringList dataLog;
    QStringList connectionLog;
    QStringList errorLog;

    void appendDataLog(const QStringList &lines);
    void appendError(const QString &line);
    // Empties each log longer than its limit.
    void trimLogs(int dataLimit, int otherLimit);

    // "hh:mm:ss: " of the program's clock.
    static QString timeStamp();

Q_SIGNALS:
    // A client sent something (already read and dropped).
    void requestReceived(QTcpSocket *socket);
    // A client was taken in (after the limits let it).
    void clientConnected(QTcpSocket *socket);
    void clientsChanged();
    void logsChanged();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void onBytesWritten(QTcpSocket *socket);
    bool closeOldestIdle();
    void cut(const QString &cause, const QString &text);
    void onDisconnected(QTcpSocket *socket);
    void onError(QTcpSocket *socket);
    void removeClient(QTcpSocket *socket);
    Client *findClient(const QTcpSocket *socket);
    void closeClient(QTcpSocket *socket);

    QString m_name;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
    QList<Client> m_clients;
    int m_nextId = 1;
    ServerLimits m_limits;
    CutLog m_cuts;
    bool m_acceptPaused = false;
    QString m_lastListenError;
    QString m_reportedListenError;
};
