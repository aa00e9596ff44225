#pragma once

#include "ramp/hardwareconfig.h"

#include <QWidget>

struct ProgramSettings;
class RampLink;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The "Hardware" page of the settings window: the ramp grid and the relay grid with their
// role rules, the beacon time, the adapter description with "Detekovat" and the stable device
// name, and the transmit timing.
//
// The grids edit a copy of the link's inventory; apply() (the window's OK/Použít) hands it to the
// link and writes hw.ini, and reload() (each opening of the window) drops what was not applied.
// The beacon time, the adapter description and the timing are program settings, in effect at
// once: each edit hands the settings with that change to programSettingsEdited().
class HardwarePage : public QWidget
{
    Q_OBJECT

public:
    HardwarePage(RampLink &link, const ProgramSettings &settings, const QString &hwIniPath, QWidget *parent = nullptr);

    // The device the installed package's udev rule links to a USB serial adapter; a button next
    // to the adapter description puts it there.
    static constexpr const char *kStableDevicePath = "/dev/lapora-ftdi";

    // Shows the link's inventory and the settings in effect; edits not applied are dropped.
    void reload();
    // OK/Použít: the link takes the edited inventory and hw.ini is written; a failed write is
    // reported through the prompt interface. The page then shows what the link took.
    bool apply();
    // The inventory as edited on the page.
    const HardwareConfig &edited() const { return m_edit; }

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
    // A program setting of the page was changed: the settings in effect with that change.
    void programSettingsEdited(const ProgramSettings &changed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createWidgets();
    void connectWidgets();
    void toggleRampCell(int row, int column);
    void editRamp(int row);
    void editRelay();
    void fillGrids();
    void editSetting(int ProgramSettings::*member, int value);

    RampLink &m_link;
    const ProgramSettings &m_settings;
    const QString m_hwIniPath;
    HardwareConfig m_edit;
    bool m_updating = false;

    QTableWidget *m_rampGrid = nullptr;
    QTableWidget *m_relayGrid = nullptr;
    QWidget *m_beaconRow = nullptr;
    QSpinBox *m_beaconTime = nullptr;
    QPushButton *m_beaconHelp = nullptr;
    QLineEdit *m_ftdiDescription = nullptr;
    QPushButton *m_detect = nullptr;
    QPushButton *m_stableDevice = nullptr;
    QSpinBox *m_txInterval = nullptr;
    QSpinBox *m_maxRxInterval = nullptr;
};
