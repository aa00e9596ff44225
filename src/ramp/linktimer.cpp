#include "ramp/linktimer.h"

#include "common/clock.h"

#include <QTimer>

LinkTimer::LinkTimer(const QString &name, Mode mode, std::function<void()> handler, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_mode(mode)
    , m_handler(std::move(handler))
{
    if (m_mode == Mode::Live) {
        m_timer = new QTimer(this);
        m_timer->setTimerType(Qt::PreciseTimer);
        connect(m_timer, &QTimer::timeout, this, &LinkTimer::fire);
    }
}

void LinkTimer::setSingleShot(bool singleShot)
{
    m_singleShot = singleShot;
    if (m_timer)
        m_timer->setSingleShot(singleShot);
}

void LinkTimer::start(int intervalMs)
{
    m_interval = qMax(1, intervalMs);
    restart();
}

void LinkTimer::restart()
{
    m_enabled = true;
    m_dueAt = Clock::monotonicMs() + m_interval;
    if (m_timer)
        m_timer->start(m_interval);
}

void LinkTimer::stop()
{
    m_enabled = false;
    if (m_timer)
        m_timer->stop();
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

void LinkTimer::fire()
{
    if (!m_enabled)
        return;
    if (m_singleShot) {
        stop();
    } else {
        // Keep the cadence of a periodic timer in manual mode; a QTimer keeps its own.
        m_dueAt = m_timer ? Clock::monotonicMs() + m_interval : m_dueAt + m_interval;
    }
    if (m_handler)
        m_handler();
}
