#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Announces passes one by one: each queued pass plays the sound once, the plays a fixed delay
// apart, so passes that arrive together are all heard and none is lost.
class PassSoundQueue : public QObject
{
    Q_OBJECT

public:
    explicit PassSoundQueue(QObject *parent = nullptr);

    // What playing means (the windows play a WAV file; tests count).
    void setPlayer(std::function<void()> play) { m_play = std::move(play); }

    void queue(int delayMs);
    // T_sound: plays one pending sound, or stops when none is left.
    void onSoundTimer();

    int pending() const { return m_pending; }
    bool running() const { return m_timer.isActive(); }
    int intervalMs() const { return m_timer.interval(); }

private:
    QTimer m_timer;
    int m_pending = 0;
    std::function<void()> m_play;
};
