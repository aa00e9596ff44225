/*
 * Reads the console's lines from standard input without blocking, under a socket notifier, and
 * writes status lines to standard output. Each readable event drains input into m_buffer and
 * splits out the complete lines. Lines starting with "pass " are emitted in order, and only the
 * last race line is emitted. End of input or a hard read error disables the notifier and emits
 * closed.
 */
#include "consolelink.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

ConsoleLink::ConsoleLink(QObject *parent)
    : QObject(parent)
{
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ConsoleLink::onReadable);
}

void ConsoleLink::status(const QByteArray &line)
{
    QByteArray out = line;
    // Embedded newlines become spaces so that one status is always one line for the reader.
    out.replace('\n', ' ');
    out += '\n';
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
}

void ConsoleLink::onReadable()
{
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n == 0) {
            m_notifier->setEnabled(false);
            Q_EMIT closed();
            return;
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // EAGAIN or EWOULDBLOCK means the input is drained for now and is not an error.
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                m_notifier->setEnabled(false);
                Q_EMIT closed();
            }
            break;
        }
        m_buffer.append(chunk, n);
    }
    // Only the newest complete race matters; every pass does, in order.
    QByteArray newest;
    qsizetype start = 0;
    for (qsizetype end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n', start)) {
        if (!m_skipping) {
            const QByteArray line = m_buffer.mid(start, end - start);
            if (line.startsWith("pass "))
                Q_EMIT passingJson(line.mid(5));
            else
                newest = line;
        }
        // After an oversized buffer has been cleared, the first line end found ends the tail of
        // that dropped line, so that line is skipped once and skipping stops.
        m_skipping = false;
        start = end + 1;
    }
    m_buffer.remove(0, start);
    // Only an incomplete line is left here, so more than kMaxLine bytes without a newline are
    // discarded.
    if (m_buffer.size() > kMaxLine) {
        m_buffer.clear();
        m_skipping = true;
    }
    if (!newest.isEmpty())
        Q_EMIT raceJson(newest);
}
