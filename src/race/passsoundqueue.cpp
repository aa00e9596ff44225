/*
 * Plays one pending sound per timer tick, and the timer stops at the first tick that finds nothing
 * pending.
 */
#include "race/passsoundqueue.h"

PassSoundQueue::PassSoundQueue(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &PassSoundQueue::onSoundTimer);
}

void PassSoundQueue::queue(int delayMs)
{
    ++m_pending;
    // A running timer keeps its interval, so a new delay applies only from the timer's next start.
    if (!m_timer.isActive()) {
        m_timer.setInterval(delayMs);
        m_timer.start();
    }
}

void PassSoundQueue::onSoundTimer()
{
    if (m_pending < 1) {
        m_timer.stop();
        return;
    }
    --m_pending;
    if (m_play)
        m_play();
}
