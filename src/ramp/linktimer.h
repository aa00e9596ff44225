#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QString>

#include <functional>

// A window timer of the ramp link: an interval, an enabled state and a handler that is an
// ordinary method of its owner. In live mode a precise timer of the event loop schedules the
// handler (a QBasicTimer: the link restarts its timers on every request and reply, and that is
// the leanest way to do it); in manual mode nothing runs by itself and the owner fires due
// timers against Clock::monotonicMs(), so that tests move time with a manual clock instead of
// sleeping.
class LinkTimer : public QObject
{
    Q_OBJECT

public:
    enum class Mode { Live, Manual };

    LinkTimer(const QString &name, Mode mode, std::function<void()> handler, QObject *parent = nullptr);

    const QString &name() const { return m_name; }
    int interval() const { return m_interval; }
    bool isEnabled() const { return m_enabled; }
    bool isSingleShot() const { return m_singleShot; }
    void setSingleShot(bool singleShot);

    // Sets the interval and starts the timer afresh (it counts from now).
    void start(int intervalMs);
    // Starts afresh with the current interval.
    void restart();
    void stop();
    // Enabling a stopped timer starts it with its interval; enabling a running one changes nothing.
    void setEnabled(bool enabled);

    // Monotonic time at which the timer fires next (valid while enabled).
    qint64 dueAt() const { return m_dueAt; }
    // Manual mode: runs the handler once when the timer is due at monotonic time now.
    bool fireIfDue(qint64 now);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void fire();

    QString m_name;
    Mode m_mode;
    std::function<void()> m_handler;
    QBasicTimer m_timer;
    int m_interval = 1000;
    bool m_enabled = false;
    bool m_singleShot = false;
    qint64 m_dueAt = 0;
};
