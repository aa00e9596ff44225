/*
 * Serves the track simulator over a Unix pseudo-terminal. start() creates the terminal pair and
 * keeps the slave side open. From then on a socket notifier calls readMaster() whenever the master
 * has bytes, and each batch of bytes goes to TrackSimulator::feed with the current time. A
 * single-shot timer writes the reply back to the master after the configured delay. start() must
 * succeed before anything can arrive, because the notifier is created there.
 */
#include "sim/ptytrack.h"

#ifdef Q_OS_UNIX

#include "common/clock.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PtyTrack::PtyTrack(const SimulatorConfig &config, QObject *parent)
    : QObject(parent)
    , m_simulator(config, Clock::now())
    , m_replyDelayMs(qMax(0, config.replyDelayMs))
{
}

PtyTrack::~PtyTrack()
{
    if (m_slaveKeeper >= 0)
        ::close(m_slaveKeeper);
    if (m_master >= 0)
        ::close(m_master);
}

bool PtyTrack::start(QString *error)
{
    // posix_openpt, grantpt and unlockpt must run in this order before the slave's name can be
    // opened, and each reports its failure through errno.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const char *name = ::ptsname(m_master);
    if (!name) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    // Holding the slave side open keeps the master readable while no program has the port
    // open, and lets the program close and open it again without a hang-up.
    m_slaveKeeper = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slaveKeeper < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    termios tio {};
    ::tcgetattr(m_slaveKeeper, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B38400);
    ::cfsetospeed(&tio, B38400);
    ::tcsetattr(m_slaveKeeper, TCSANOW, &tio);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);

    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyTrack::readMaster);
    return true;
}

void PtyTrack::readMaster()
{
    char buffer[512];
    const ssize_t got = ::read(m_master, buffer, sizeof buffer);
    // Either no data or an error, so there is nothing to feed.
    if (got <= 0)
        return;
    const QByteArray request(buffer, int(got));
    const QByteArray reply = m_simulator.feed(request, Clock::now());
    if (m_verbose || !reply.isEmpty())
        Q_EMIT requestHandled(request, reply);
    if (reply.isEmpty())
        return;
    // This object is the timer's context, so a reply still waiting when the track is destroyed is
    // never written.
    QTimer::singleShot(m_replyDelayMs, this, [this, reply] {
        const ssize_t written = ::write(m_master, reply.constData(), size_t(reply.size()));
        Q_UNUSED(written);
    });
}

#endif // Q_OS_UNIX
