/*
 * Wraps a POSIX TCP socket on the loopback interface for tests that need a half-close or a receive
 * buffer that is never drained. connectTo connects in blocking mode and then switches the
 * descriptor to non-blocking, so send, sendAll and readAvailable never block. The wait helpers
 * poll through QTest::qWaitFor, which runs the event loop so that a server in the same thread can
 * answer. readAvailable is the only reader: it appends to m_received, and when the peer ends the
 * stream it sets m_closed and m_reset and releases the descriptor.
 */
#include "support/rawsocket.h"

#include <QTest>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

RawSocket::~RawSocket()
{
    close();
}

void RawSocket::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool RawSocket::connectTo(quint16 port, int receiveBuffer)
{
    // Any earlier connection is dropped first, so one object can connect again.
    close();
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0)
        return false;
    // The size is set before connect so that the small buffer is in force from the start of the
    // connection.
    if (receiveBuffer > 0)
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes a connection to a listening local port by itself.
    if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return false;
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    m_closed = false;
    m_reset = false;
    m_received.clear();
    return true;
}

qint64 RawSocket::send(const QByteArray &bytes)
{
    if (m_fd < 0)
        return -1;
    const ssize_t n = ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    // A full send buffer gives 0 rather than an error, so callers retry. MSG_NOSIGNAL makes a
    // write to a closed peer return -1 instead of raising SIGPIPE.
    return n < 0 ? (errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1) : qint64(n);
}

bool RawSocket::sendAll(const QByteArray &bytes, int timeoutMs)
{
    qsizetype sent = 0;
    return QTest::qWaitFor(
               [&] {
                   const qint64 n = send(bytes.sliced(sent));
                   // An error ends the wait early, and the result is then false because sent falls
                   // short of the size.
                   if (n < 0)
                       return true;
                   sent += n;
                   return sent == bytes.size();
               },
               timeoutMs)
        && sent == bytes.size();
}

void RawSocket::shutdownWrite()
{
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_WR);
}

QByteArray RawSocket::readAvailable()
{
    QByteArray got;
    char chunk[65536];
    while (m_fd >= 0 && !m_closed) {
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            got.append(chunk, n);
            continue;
        }
        // n == 0 is an orderly close; any error other than would-block or an interrupt also ends
        // the connection.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            m_reset = n < 0 && errno == ECONNRESET;
            m_closed = true;
            // The server has closed: close this end too, as a client does.
            ::close(m_fd);
            m_fd = -1;
        }
        break;
    }
    m_received += got;
    return got;
}

bool RawSocket::waitForClose(int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            readAvailable();
            return m_closed;
        },
        timeoutMs);
}

bool RawSocket::waitForBytes(qsizetype size, int timeoutMs)
{
    return QTest::qWaitFor(
               [&] {
                   readAvailable();
                   // Stopping on close saves waiting out the timeout when the server ends early;
                   // the check after the wait still gives false if fewer bytes came.
                   return m_received.size() >= size || m_closed;
               },
               timeoutMs)
        && m_received.size() >= size;
}
