/*
 * Stands in for the serial adapter, with the track simulator inside it. write() feeds the request
 * to the simulator at once and queues the reply together with the moment it would have finished
 * arriving. release() moves every reply whose moment has passed into the readable buffer.
 * queueStatus() and read() both call it, so bytes appear only as time passes. open() must come
 * first: while closed, every call except the device queries returns InvalidHandle.
 */
#include "sim/simulatedadapter.h"

#include "common/clock.h"

#include <QTimer>

namespace {
// Ten bits per byte at 38400 baud.
qint64 lineTimeMs(qsizetype bytes)
{
    // Rounds up: an 8-byte request takes 80000 / 38400 = 2.08 ms, which counts as 3.
    return (qint64(bytes) * 10 * 1000 + 38399) / 38400;
}
} // namespace

SimulatedAdapter::SimulatedAdapter(const SimulatorConfig &config)
    : m_simulator(config, Clock::now())
    , m_replyDelayMs(qMax(0, config.replyDelayMs))
{
}

FtStatus SimulatedAdapter::deviceCount(int *count)
{
    *count = 1;
    return FtStatus::Ok;
}

FtStatus SimulatedAdapter::deviceDescription(int index, QString *description)
{
    if (index != 0)
        return FtStatus::DeviceNotFound;
    *description = QString::fromLatin1(kDescription);
    return FtStatus::Ok;
}

FtStatus SimulatedAdapter::open(const QString &)
{
    // Any description opens the single simulated device.
    m_open = true;
    return FtStatus::Ok;
}

FtStatus SimulatedAdapter::close()
{
    if (!m_open)
        return FtStatus::InvalidHandle;
    m_open = false;
    return FtStatus::Ok;
}

FtStatus SimulatedAdapter::setBaudRate(int)
{
    return m_open ? FtStatus::Ok : FtStatus::InvalidHandle;
}

FtStatus SimulatedAdapter::setDataCharacteristics(int, int, int)
{
    return m_open ? FtStatus::Ok : FtStatus::InvalidHandle;
}

FtStatus SimulatedAdapter::purge(int mask)
{
    if (!m_open)
        return FtStatus::InvalidHandle;
    // Only the receive side holds anything here. Replies still on the line are dropped along with
    // those already readable.
    if (mask & PurgeRx) {
        m_pending.clear();
        m_ready.clear();
    }
    return FtStatus::Ok;
}

FtStatus SimulatedAdapter::setRts(bool raised)
{
    if (!m_open)
        return FtStatus::InvalidHandle;
    m_rts = raised;
    return FtStatus::Ok;
}

FtStatus SimulatedAdapter::write(const QByteArray &bytes)
{
    if (!m_open)
        return FtStatus::InvalidHandle;
    // A dead line swallows the request: the simulator never sees it, so its state does not move.
    if (!m_connected)
        return FtStatus::Ok;
    const qint64 now = Clock::monotonicMs();
    const QByteArray reply = m_simulator.feed(bytes, Clock::now());
    if (reply.isEmpty())
        return FtStatus::Ok;
    // Only non-empty replies are counted. With every 3rd lost, replies 3, 6, 9 and so on vanish
    // after the simulator has already handled their requests.
    if (m_lossEvery > 0 && ++m_replies % m_lossEvery == 0)
        return FtStatus::Ok;
    // Example: an 8-byte request, the 4 ms delay and a 100-byte reply give 3 + 4 + 27, so the
    // reply is ready 34 ms after the write.
    const qint64 readyAt = now + lineTimeMs(bytes.size()) + m_replyDelayMs + lineTimeMs(reply.size());
    m_pending.append({ readyAt, reply });
    if (m_dataArrived)
        QTimer::singleShot(readyAt - now + 1, Qt::PreciseTimer, &m_timerContext, [this] { m_dataArrived(); });
    return FtStatus::Ok;
}

bool SimulatedAdapter::setDataArrivedHandler(std::function<void()> handler)
{
    m_dataArrived = std::move(handler);
    return true;
}

void SimulatedAdapter::release()
{
    const qint64 now = Clock::monotonicMs();
    // Takes only from the front, so a short reply never overtakes a longer one written before it.
    while (!m_pending.isEmpty() && m_pending.first().readyAt <= now)
        m_ready += m_pending.takeFirst().bytes;
}

FtStatus SimulatedAdapter::queueStatus(int *waiting)
{
    *waiting = 0;
    if (!m_open)
        return FtStatus::InvalidHandle;
    release();
    *waiting = int(m_ready.size());
    return FtStatus::Ok;
}

FtStatus SimulatedAdapter::read(QByteArray *bytes, int maxBytes)
{
    if (!m_open)
        return FtStatus::InvalidHandle;
    release();
    *bytes = m_ready.left(maxBytes);
    m_ready.remove(0, bytes->size());
    return FtStatus::Ok;
}

std::unique_ptr<SerialAdapter> makeSimulatedAdapter(const SimulatorConfig &config)
{
    return std::make_unique<SimulatedAdapter>(config);
}
