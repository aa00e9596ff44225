#pragma once

#include <QByteArray>

// A plain POSIX TCP client for what QTcpSocket cannot do: close only its sending side (a request
// followed by a half-close, as `nc -N` sends it), or hold a small receive buffer and never read.
// Everything is non-blocking; waiting runs the event loop, so a server in the same thread works.
class RawSocket
{
public:
    RawSocket() = default;
    ~RawSocket();
    RawSocket(const RawSocket &) = delete;
    RawSocket &operator=(const RawSocket &) = delete;

    // Connects to 127.0.0.1:port; receiveBuffer > 0 sets SO_RCVBUF before connecting.
    bool connectTo(quint16 port, int receiveBuffer = 0);
    // Writes as much as the kernel takes now; returns the bytes written.
    qint64 send(const QByteArray &bytes);
    // Sends all the bytes, running the event loop while the kernel's buffer is full.
    bool sendAll(const QByteArray &bytes, int timeoutMs = 5000);
    void shutdownWrite();
    // What has come so far (appended to received()).
    QByteArray readAvailable();
    // Reads until the server closes (or the time is over); true when it closed. This end is then
    // closed too.
    bool waitForClose(int timeoutMs = 5000);
    // Reads until `size` bytes have come in all (or the time is over).
    bool waitForBytes(qsizetype size, int timeoutMs = 5000);
    const QByteArray &received() const { return m_received; }
    bool isClosed() const { return m_closed; }
    // The peer reset the connection instead of closing it.
    bool wasReset() const { return m_reset; }
    void close();

private:
    int m_fd = -1;
    QByteArray m_received;
    bool m_closed = false;
    bool m_reset = false;
};
