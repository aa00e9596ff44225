#pragma once

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

// Follows the passings stream of a live web server: first what came after the given sequence
// number ("/api/passes?after=N", page by page), then each pass "/ws" pushes. A pass that comes with
// a gap before it (a break of the connection, a push during the catch-up) makes it ask again for
// what came after the last one it has, so every pass is given once and in order. A lost
// connection is opened again after a second.
class PassingsFollower : public QObject
{
    Q_OBJECT

public:
    PassingsFollower(const QUrl &base, qint64 after, QObject *parent = nullptr);
    ~PassingsFollower() override;

    void start();
    qint64 lastSeq() const { return m_last; }

Q_SIGNALS:
    void passing(const QJsonObject &pass);
    void problem(const QString &text);

private:
    void openSocket();
    void onMessage(const QString &message);
    void catchUp();
    void take(const QJsonObject &pass);

    QUrl m_base;
    qint64 m_last = 0;
    QNetworkAccessManager m_http;
    QWebSocket m_socket;
    QTimer m_reconnect;
    bool m_fetching = false;
    bool m_missedWhileFetching = false;
};
