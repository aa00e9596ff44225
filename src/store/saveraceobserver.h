#pragma once

#include <QString>

// Watches a race being stored: the progress window shows the steps. The calls come from inside
// the store: an observer paints, it never runs the event loop (that would hand passes and timers
// to a race that is half stored). Every method does nothing by default.
class SaveRaceObserver
{
public:
    virtual ~SaveRaceObserver() = default;

    // False while the progress must stay hidden (the driver definitions window is open); the
    // watchdog calls come either way.
    virtual bool showsProgress() const { return true; }
    virtual void progressShow(const QString &caption, const QString &text)
    {
        Q_UNUSED(caption)
        Q_UNUSED(text)
    }
    // A new gauge range 0..maximum, position 0.
    virtual void progressRange(int maximum) { Q_UNUSED(maximum) }
    virtual void progressText(const QString &secondText) { Q_UNUSED(secondText) }
    virtual void progressStep() { }
    virtual void progressHide() { }
};
