/*
 * Sends the static Clock::now and Clock::monotonicMs through whichever Clock is installed, falling
 * back to one function-local system clock. A test can install a ManualClock, whose wall time and
 * monotonic counter change only when its methods are called.
 */
#include "common/clock.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace {

Clock *g_installed = nullptr;

Clock &systemClock()
{
    static Clock clock;
    return clock;
}

Clock &current()
{
    return g_installed ? *g_installed : systemClock();
}

} // namespace

lapora::DateTimeMs Clock::now()
{
    return current().nowImpl();
}

qint64 Clock::monotonicMs()
{
    return current().monotonicImpl();
}

void Clock::install(Clock *clock)
{
    g_installed = clock;
}

Clock *Clock::installed()
{
    return g_installed;
}

lapora::DateTimeMs Clock::nowImpl() const
{
    return lapora::fromQDateTime(QDateTime::currentDateTime());
}

qint64 Clock::monotonicImpl() const
{
    // One timer for the whole process, started on the first call, so the counter starts near zero
    // and then only grows.
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

ManualClock::ManualClock(lapora::DateTimeMs start)
    : m_now(start)
{
}

void ManualClock::set(lapora::DateTimeMs value)
{
    // The monotonic counter moves by the same step as the wall clock: a set from 1000 to 1500 adds
    // 500 to it, and a backward set lowers it.
    m_monotonic += value - m_now;
    m_now = value;
}

void ManualClock::advance(lapora::Ms ms)
{
    m_now += ms;
    m_monotonic += ms;
}

void ManualClock::jumpWallClock(lapora::Ms ms)
{
    m_now += ms;
}

lapora::DateTimeMs ManualClock::nowImpl() const
{
    return m_now;
}

qint64 ManualClock::monotonicImpl() const
{
    return m_monotonic;
}
