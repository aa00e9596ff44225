#include "common/secondtick.h"

#include "common/clock.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// After the turn, not on it: a timer that fires a millisecond early would show the old second.
constexpr int kAfterTurnMs = 5;

} // namespace

SecondTick &SecondTick::shared()
{
    static QPointer<SecondTick> instance;
    if (!instance)
        instance = new SecondTick(QCoreApplication::instance());
    return *instance;
}

int SecondTick::msToNextSecond(lapora::DateTimeMs now)
{
    const qint64 intoSecond = ((now % 1000) + 1000) % 1000;
    return int(1000 - intoSecond) + kAfterTurnMs;
}

SecondTick::SecondTick(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SecondTick::fire);
    m_timer.start(msToNextSecond(Clock::now()));
}

void SecondTick::fire()
{
    // Armed again from the time now, so that a late turn of the event loop or a changed system
    // time does not shift the ticks for good.
    m_timer.start(msToNextSecond(Clock::now()));
    Q_EMIT tick();
}
