#pragma once

#include <QWidget>

#include <functional>

struct ProgramSettings;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSoundEffect;
class QSpinBox;
class QTimer;

// The page "Zvuky": the pass sound (section Sound of lapora.ini) and its test, which plays the
// chosen WAV file ten times, spin_sound_delay ms apart, the label counting 10 down to 1. Like the
// other pages it hands a changed copy of the program settings to edited().
class SoundPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTestPlays = 10;

    explicit SoundPage(const ProgramSettings &settings, QWidget *parent = nullptr);
    ~SoundPage() override;

    void refresh();
    // Replaces what plays the file and what stops it (tests count the plays).
    void setPlayer(std::function<void(const QString &file)> play, std::function<void()> stop);

    // "PLAY", one tick of the test timer and "STOP".
    void play();
    void testTimerTick();
    void stop();
    bool testRunning() const;

Q_SIGNALS:
    void edited(const ProgramSettings &changed);

private:
    void createWidgets();
    void connectWidgets();
    void browse();
    void fileEdited();
    void refreshPlayButton();

    const ProgramSettings &m_settings;
    bool m_updating = false;
    int m_counter = 0;
    std::function<void(const QString &)> m_play;
    std::function<void()> m_stopSound;
    QSoundEffect *m_effect = nullptr;

    QCheckBox *m_active = nullptr;
    QGroupBox *m_group = nullptr;
    QLineEdit *m_file = nullptr;
    QPushButton *m_browse = nullptr;
    QSpinBox *m_delay = nullptr;
    QPushButton *m_playButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QLabel *m_countdown = nullptr;
    QTimer *m_timer = nullptr;
};
