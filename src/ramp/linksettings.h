#pragma once

#include <QString>

// The program settings the ramp link works with. The link reads them through LinkSettingsSource
// at the moment of use, so an edit in the settings window takes effect at the next slot.
struct LinkSettings {
    QString adapterDescription; // ed_FTDI_popis: the adapter to open (or a device path)
    int txIntervalMs = 50; // TX_interval: one transmit slot
    int maxRxIntervalMs = 500; // Max_RX_interval: the wait after an unanswered request
    int beaconSeconds = 20; // ED_MajakTime
    bool raceRts = true; // RTSuse: RTS raised while a race starts
};

// Where the link gets its settings; the owner of the program settings implements it.
class LinkSettingsSource
{
public:
    virtual ~LinkSettingsSource() = default;
    virtual LinkSettings linkSettings() const = 0;
};
