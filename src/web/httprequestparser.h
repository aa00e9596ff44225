#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

// The head of one HTTP/1.x request, read byte by byte with hard caps, so that a client can make
// the server hold no more than the caps allow: the request line, the header block and the
// declared body. Nothing is read past the end of the head; the body is only counted (the live
// server keeps no body), which the server does through consumeBody().
//
// A request that breaks a cap or the grammar ends the parser in Failed with the status to answer
// (400, 414, 431, 413, 501, 505); the connection is then closed.
class HttpRequestParser
{
public:
    struct Limits {
        int maxRequestLine = 8 * 1024;
        int maxHeaderBytes = 32 * 1024; // the header lines together, line ends included
        int maxHeaderCount = 100;
        qint64 maxBody = 64 * 1024;
    };

    enum class State { Head, Body, Done, Failed };

    struct Request {
        QByteArray method;
        QByteArray target;
        QByteArray version; // "HTTP/1.1"
        QList<QPair<QByteArray, QByteArray>> headers; // names in lower case, values trimmed
        qint64 contentLength = 0;
        bool keepAlive = true;

        QByteArray header(QByteArrayView name) const;
        // Path of the target without the query.
        QByteArray path() const;
        // A WebSocket handshake: GET with "Upgrade: websocket" and "Connection: Upgrade".
        bool isWebSocketUpgrade() const;
    };

    HttpRequestParser();
    explicit HttpRequestParser(const Limits &limits);

    // Takes bytes of the head until it ends (or fails); returns how many it took. The bytes after
    // the head (body, the next request) are left to the caller.
    qsizetype feed(QByteArrayView bytes);
    // Counts body bytes the caller skipped; the state turns Done when the body is complete.
    void consumeBody(qint64 bytes);
    // Ready for the next request on the same connection.
    void reset();

    State state() const { return m_state; }
    const Request &request() const { return m_request; }
    qint64 bodyRemaining() const { return m_bodyRemaining; }
    // The status to answer in Failed.
    int errorStatus() const { return m_errorStatus; }
    // Bytes of the head taken so far (request line, headers, line ends).
    qsizetype headBytes() const { return m_headBytes; }

private:
    void fail(int status);
    void takeLine();
    void parseRequestLine();
    void parseHeaderLine();
    void finishHead();

    Limits m_limits;
    State m_state = State::Head;
    Request m_request;
    QByteArray m_line;
    bool m_haveRequestLine = false;
    qsizetype m_headBytes = 0;
    qsizetype m_headerBytes = 0;
    qint64 m_bodyRemaining = 0;
    int m_errorStatus = 0;
};
