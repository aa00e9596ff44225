/*
 * Wraps a QBasicTimer with its own enabled flag and due time, so the same handler runs either from
 * the event loop (Live) or when the owner calls fireIfDue (Manual). m_dueAt is kept up to date in
 * both modes.
 */
#include "ramp/linktimer.h"

#include "common/clock.h"

#include <QTimerEvent>

LinkTimer::LinkTimer(const QString &name, Mode mode, std::function<void()> handler, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_mode(mode)
    , m_handler(std::move(handler))
{
}

void LinkTimer::setSingleShot(bool singleShot)
{
    m_singleShot = singleShot;
}

void LinkTimer::start(int intervalMs)
{
    // Intervals below 1 ms become 1, so a manual periodic timer always moves its due time forward.
    m_interval = qMax(1, intervalMs);
    restart();
}

void LinkTimer::restart()
{
    m_enabled = true;
    m_dueAt = Clock::monotonicMs() + m_interval;
    if (m_mode == Mode::Live)
        m_timer.start(m_interval, Qt::PreciseTimer, this);
}

void LinkTimer::stop()
{
    m_enabled = false;
    m_timer.stop();
}

void LinkTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    if (enabled)
        restart();
    else
        stop();
}

bool LinkTimer::fireIfDue(qint64 now)
{
    if (!m_enabled || now < m_dueAt)
        return false;
    fire();
    return true;
}

void LinkTimer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer.timerId())
        fire();
    else
        QObject::timerEvent(event);
}

void LinkTimer::fire()
{
    if (!m_enabled)
        return;
    // A single-shot timer stops before the handler runs, so the handler may start it again without
    // the stop undoing that.
    if (m_singleShot) {
        stop();
    } else {
        // Keep the cadence of a periodic timer in manual mode; a live timer keeps its own.
        m_dueAt = m_mode == Mode::Live ? Clock::monotonicMs() + m_interval : m_dueAt + m_interval;
    }
    if (m_handler)
        m_handler();
}
