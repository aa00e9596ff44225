#pragma once

#include <QDate>
#include <QWidget>

#include <array>

class MonitorButtons;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
struct RaceDisplay;
struct TrackSettings;

// The top of the main window: the status line with the wall clock, and below it the four race
// clocks, the track panel (placed by the window), the external monitor buttons, START / STOP /
// "Stop bez tisku", the autostart count-down, the minimum lap time and the lap display and PIT
// panel choices. It paints what it is given and reports the operator's clicks.
class ClockStrip : public QWidget
{
    Q_OBJECT

public:
    explicit ClockStrip(QWidget *trackPanel, QWidget *parent = nullptr);

    // Paints the race engine's display state; ignoredPasses is the race's ignored pass count.
    void showDisplay(const RaceDisplay &display, int ignoredPasses);
    // The minimum lap time and the lap display choice of the current track.
    void showTrack(const TrackSettings &track, int ignoredPasses);
    // Checks the PIT panel choice (0 OFF, 1 full, 2 current only).
    void showPitMode(int mode);
    // The wall clock (RxClock2), at every turn of the second (the program's second tick).
    void updateClock();

    // The group "Externi Monitory".
    MonitorButtons *monitorButtons() const { return m_monitorButtons; }

    // The function keys press the race buttons; START only while it is enabled.
    void pressStart();
    void pressStop();
    void pressStopWithoutPrint();

Q_SIGNALS:
    void startClicked();
    void stopClicked();
    void stopWithoutPrintClicked();
    // "Zobrazení kol": 0 every lap, 1 the last ten.
    void lapModeChosen(int mode);
    // "Panel PIT Stop": 0 OFF, 1 full, 2 current only.
    void pitModeChosen(int mode);

private:
    QWidget *createStatusLine();
    QWidget *createInfoStrip(QWidget *trackPanel);
    QLayout *createClocks();
    QWidget *createMonitors();
    QLayout *createRaceButtons();
    QWidget *createAutostart();
    QWidget *createMinLap();
    QLayout *createModes();

    QLabel *m_panel1 = nullptr;
    QLabel *m_rxClock2 = nullptr;
    QDate m_clockDate; // the day the clock's hint shows
    std::array<QLabel *, 4> m_clocks {}; // DisplEdit1..4
    QPushButton *m_startButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_stopNoPrintButton = nullptr;
    QGroupBox *m_autostartGroup = nullptr;
    QLabel *m_autostartLabel = nullptr;
    QLabel *m_autostartDisplay = nullptr;
    QLabel *m_minLapLabel = nullptr;
    QLabel *m_ignoredCaption = nullptr;
    QLabel *m_ignoredCountLabel = nullptr;
    QButtonGroup *m_lapMode = nullptr;
    QButtonGroup *m_pitMode = nullptr;
    MonitorButtons *m_monitorButtons = nullptr;
};
