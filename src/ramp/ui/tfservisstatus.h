#pragma once

#include "settings/servicepanelsettings.h"

#include <QWidget>

#include <array>
#include <functional>

class ProgramSettingsStore;
class RampLink;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QUrl;

// The ramp service panel "Servisní Status Ramp": device groups, the passes log and the port
// error log, timer states, beacon and semaphore tests, clock synchronisation, adapter restart,
// and the manual pass simulation behind an unlock word.
class TFServisStatus : public QWidget
{
    Q_OBJECT

public:
    // The panel's own settings are a part of the program settings. Neither is owned.
    TFServisStatus(RampLink &link, ProgramSettingsStore &settings, QWidget *parent = nullptr);

    // The 500 ms refresh: device groups, timer states, log trimming.
    void refresh();
    // A double click on "II", and the text typed into the unlock box.
    void showUnlockBox();
    void unlockTextChanged(const QString &text);
    void lock();
    bool simulationUnlocked() const;
    // Refills the ramp choice of the simulation.
    void refreshRampChoice();
    // A kart button of the simulation.
    void simulateKart(int kart);
    // Writes the panel's settings to lapora.ini (also done when the panel closes).
    void saveSettings();
    // "Složka s logem": shows the data root's log folder in the desktop's file manager, so the
    // operator can send the log in.
    void openLogFolder();

    // Hands a file or folder to the desktop (QDesktopServices::openUrl unless replaced; tests
    // replace it to see what would be opened). Returns false when nothing could open it.
    using UrlOpener = std::function<bool(const QUrl &)>;
    void setUrlOpener(UrlOpener opener);

    const ServicePanelSettings &settings() const;

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    // The panel refreshes itself only while it is shown.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct RampGroup {
        QGroupBox *box = nullptr;
        QLabel *notConnected = nullptr;
        QLabel *firmware = nullptr;
        QLabel *voltage = nullptr;
        QLabel *clock = nullptr;
        QLabel *roles = nullptr;
        std::array<QLabel *, 4> flags {};
    };

    void createWidgets();
    void connectWidgets();
    QWidget *createDeviceGroups();
    QWidget *createLogs();
    QWidget *createTimers();
    QWidget *createTests();
    QWidget *createSimulation();
    void showLogs();
    void saveLog(int which);
    void manualEnable(int which);

    RampLink &m_link;
    // Changes one of the panel's settings: in effect at once, written when the panel closes.
    void editSettings(const std::function<void(ServicePanelSettings &)> &change);

    ProgramSettingsStore &m_programSettings;
    const ServicePanelSettings &m_settings; // m_programSettings.current().servicePanel
    QTimer *m_refresh = nullptr;
    UrlOpener m_openUrl;

    std::array<RampGroup, 4> m_rampGroups;
    QGroupBox *m_relayBox = nullptr;
    QLabel *m_relayNotConnected = nullptr;
    QLabel *m_relayFirmware = nullptr;
    std::array<QLabel *, 4> m_relayInputs {};

    QPlainTextEdit *m_passesMemo = nullptr; // R1_servis_memo
    QCheckBox *m_passesEnabled = nullptr;
    QButtonGroup *m_filter = nullptr;
    QList<QWidget *> m_filterButtons;
    QPlainTextEdit *m_errorsMemo = nullptr; // R2_servis_memo
    QCheckBox *m_errorsEnabled = nullptr;
    QCheckBox *m_stayOnTop = nullptr;
    std::array<int, 2> m_shownLines {};

    std::array<QLabel *, 3> m_timerStates {};
    QCheckBox *m_majakTest = nullptr;
    QCheckBox *m_semaforTest = nullptr;

    QLabel *m_unlockLabel = nullptr;
    QLabel *m_unlockPrompt = nullptr;
    QLineEdit *m_unlockBox = nullptr;
    QGroupBox *m_simulation = nullptr;
    QPushButton *m_lockButton = nullptr;
    QComboBox *m_rampChoice = nullptr;
};
