#pragma once

#include "race/raceoutputs.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QHttpServer;
class QWebSocket;

// The live results for spectators' phones: an HTTP server with one self-contained page ("/"),
// the race as JSON ("/api/race") and a WebSocket ("/ws") that pushes the same JSON whenever the
// TCP servers would be pushed (a pass, the start, the end, a lap edit). "seq" rises by one per
// change, so a client that missed one knows to fetch "/api/race" again.
//
// Read-only: only GET requests are answered, and nothing a client sends changes the program.
// Each WebSocket client may have at most sendCap() bytes not yet taken; a client that falls
// further behind is disconnected and the error log says so.
class LiveWebServer : public QObject, public RaceOutputs
{
    Q_OBJECT

public:
    static constexpr qint64 kDefaultSendCap = 1024 * 1024;
    static constexpr int kLogLimit = 1000;

    // snapshot: the race as JSON without "seq".
    explicit LiveWebServer(std::function<QJsonObject()> snapshot, QObject *parent = nullptr);
    ~LiveWebServer() override;

    // Listens on the port (any address); false when it cannot, lastError() says why (logged once
    // per reason).
    bool start(quint16 port);
    void stop();
    bool isActive() const;
    quint16 port() const { return m_port; }
    QString lastError() const { return m_lastError; }

    qint64 seq() const { return m_seq; }
    // The JSON as served now.
    QByteArray currentJson() const { return m_json; }
    int clientCount() const { return int(m_clients.size()); }
    void setSendCap(qint64 bytes) { m_sendCap = bytes; }

    // Takes the race now and pushes it to every WebSocket client (seq + 1).
    void pushNow();

    QStringList errorLog;

    // The page's full address for this PC's address and the port ("http://192.168.1.20:8080/").
    static QString pageAddress(const QString &host, quint16 port);
    static QByteArray pageHtml();

    // RaceOutputs: a change that reaches the TCP servers reaches the phones too; several in one
    // turn of the event loop become one push.
    bool isOn(Output o) const override;
    void refresh(Output o, bool raceRunning) override;

Q_SIGNALS:
    void pushed(qint64 seq);
    void clientsChanged();

private:
    struct Client {
        QWebSocket *socket = nullptr;
        qint64 pending = 0;
    };

    void takeSnapshot();
    void onNewWebSocket();
    void removeClient(QWebSocket *socket);
    // json is the text of size bytes in UTF-8.
    void send(QWebSocket *socket, const QString &json, qint64 size);
    void logError(const QString &line);

    std::function<QJsonObject()> m_snapshot;
    std::unique_ptr<QHttpServer> m_http;
    quint16 m_port = 0;
    QString m_lastError;
    QString m_reportedError;
    qint64 m_seq = 0;
    QByteArray m_json;
    QList<Client> m_clients;
    qint64 m_sendCap = kDefaultSendCap;
    QTimer m_pushTimer;
};
