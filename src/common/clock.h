#pragma once

#include "common/timevalue.h"

// The one source of "now" for the core. Tests install a ManualClock and move time themselves;
// nothing in the core reads the system clock directly.
class Clock
{
public:
    virtual ~Clock() = default;

    // Local wall-clock time.
    static lapora::DateTimeMs now();
    // A monotonic millisecond counter that ignores changes of the system time.
    static qint64 monotonicMs();

    // Installs a clock (not owned); nullptr restores the system clock.
    static void install(Clock *clock);
    // The clock installed; nullptr for the system clock.
    static Clock *installed();

protected:
    virtual lapora::DateTimeMs nowImpl() const;
    virtual qint64 monotonicImpl() const;
};

class ManualClock : public Clock
{
public:
    explicit ManualClock(lapora::DateTimeMs start = 0);

    void set(lapora::DateTimeMs value);
    // Moves both the wall clock and the monotonic counter.
    void advance(lapora::Ms ms);
    // Moves only the wall clock, as when someone changes the system time.
    void jumpWallClock(lapora::Ms ms);

protected:
    lapora::DateTimeMs nowImpl() const override;
    qint64 monotonicImpl() const override;

private:
    lapora::DateTimeMs m_now;
    qint64 m_monotonic = 0;
};
