#pragma once

#include "common/timevalue.h"

#include <QObject>
#include <QTimer>

// One wake-up a second for everything that runs once a second: the wall clock on the screen and
// the program's periodic checks. They share one timer that fires just after the wall-clock
// second turns (the clock shows the new second at once), instead of each waking the program at
// a moment of its own.
class SecondTick : public QObject
{
    Q_OBJECT

public:
    // The program's one instance, made on first use and owned by the application object.
    static SecondTick &shared();
    // Milliseconds from the wall-clock time now until just after the next second turns.
    static int msToNextSecond(lapora::DateTimeMs now);

Q_SIGNALS:
    void tick();

private:
    explicit SecondTick(QObject *parent);
    void fire();

    QTimer m_timer;
};
