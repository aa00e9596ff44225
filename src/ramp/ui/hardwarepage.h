#pragma once

#include <QWidget>

struct HardwareConfig;
struct LinkState;
struct ProgramSettings;
class RampLink;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The "Hardware" page of the settings window: the ramp grid and the relay grid with their
// role rules, the beacon time, the adapter description with "Detekovat" and the transmit
// timing. It edits the hardware inventory and the program settings in place; the settings
// window saves them (save() writes hw.ini).
class HardwarePage : public QWidget
{
    Q_OBJECT

public:
    HardwarePage(HardwareConfig &hardware, ProgramSettings &settings, const LinkState &state, RampLink *link,
        QWidget *parent = nullptr);

    // Shows the inventory and settings as they are in memory.
    void reload();
    // Writes hw.ini.
    bool save(const QString &hwIniPath, QString *error = nullptr);

    // Grid columns, for tests and the key handling.
    enum RampGridColumn { RampAktivni, RampAdresa, RampPopis, RampStart, RampData, RampPitIn, RampPitOut, RampEdit };
    enum RelayGridColumn { RelayAktivni, RelayAdresa, RelayPopis, RelaySemafor, RelayMajak, RelayDalkove, RelayEdit };
    QTableWidget *rampGrid() const { return m_rampGrid; }
    QTableWidget *relayGrid() const { return m_relayGrid; }
    // A mouse click on a ramp cell (refused during a race) and the space key on it (never refused).
    void clickRampCell(int row, int column);
    void spaceOnRampCell(int row, int column);
    void clickRelayCell(int column);
    bool beaconTimeShown() const;

Q_SIGNALS:
    // Something on the page changed the inventory (the status bar may need redrawing).
    void hardwareChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createWidgets();
    void connectWidgets();
    void toggleRampCell(int row, int column);
    void editRamp(int row);
    void editRelay();
    void fillGrids();

    HardwareConfig &m_hardware;
    ProgramSettings &m_settings;
    const LinkState &m_state;
    RampLink *m_link;

    QTableWidget *m_rampGrid = nullptr;
    QTableWidget *m_relayGrid = nullptr;
    QWidget *m_beaconRow = nullptr;
    QSpinBox *m_beaconTime = nullptr;
    QPushButton *m_beaconHelp = nullptr;
    QLineEdit *m_ftdiDescription = nullptr;
    QPushButton *m_detect = nullptr;
    QSpinBox *m_txInterval = nullptr;
    QSpinBox *m_maxRxInterval = nullptr;
};
