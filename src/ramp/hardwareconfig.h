#pragma once

#include "common/settingssave.h"

#include <QString>

#include <array>

// One timing ramp of the track, as kept in hw.ini.
struct TRampaHW {
    int PoradoveCislo = 0;
    bool Definovano = false;
    bool Aktivni = false;
    QString Popis; // at most 20 characters
    int Adresa = 0;
    bool ProData = false; // "Měření kola": passes are laps
    bool ProStart = false; // "Start závodu": a pass may start a race
    bool ProPITin = false; // "PIT vjezd"
    bool ProPITout = false; // "PIT výjezd"

    bool hasAnyRole() const { return ProData || ProStart || ProPITin || ProPITout; }
    bool operator==(const TRampaHW &) const = default;
};

// The relay board (semaphore, beacon, remote race commands).
struct TReleHW {
    int PoradoveCislo = 1;
    bool Definovano = false;
    bool Aktivni = false;
    QString Popis;
    int Adresa = 5;
    bool ProSemafor = false;
    bool ProMajak = false;
    bool ProFunkce3 = false;
    bool ProFunkce4 = false;
    bool DalkovePokyny = false; // inputs are remote Start / Stop / Stop without printing

    bool hasAnyRole() const { return ProSemafor || ProMajak || DalkovePokyny; }
    bool operator==(const TReleHW &) const = default;
};

// The information panel: stored and edited, nothing is sent to it.
struct TInfoPanelHW {
    int PoradoveCislo = 1;
    bool Definovano = false;
    bool Aktivni = false;
    QString Popis;
    int Adresa = 8;
    bool DoKonceM = false;
    bool DoKonceH = false;
    bool PosledniKolo = false;
    bool Hodiny = false;

    bool operator==(const TInfoPanelHW &) const = default;
};

// The hardware inventory of hw.ini.
struct HardwareConfig {
    static constexpr int kRamps = 4;
    static constexpr int kMaxPopis = 20;

    HardwareConfig();

    std::array<TRampaHW, kRamps> Rampa;
    TReleHW Rele;
    TInfoPanelHW InfoPanel;
    bool Ch_RAutoSync = false; // synchronise the ramp clocks after every race

    // Device 1..4 = ramp, 5 = relay board: is it polled?
    bool isActive(int device) const;
    // Address of device 1..5 (ramp or relay board).
    int address(int device) const;
    // Index 0..3 of the last ramp with ProData, or -1.
    int dataRampIndex() const;

    bool operator==(const HardwareConfig &) const = default;
};

// Reads hw.ini; missing file or keys give the defaults. Definovano becomes true for every
// device, the unused relay functions and the panel's Aktivni are cleared, as the program uses them.
HardwareConfig loadHardwareConfig(const QString &iniPath);
// Writes all sections, keeping other sections and keys of the file. Tells no one: the caller shows
// a failure (SettingsSave::report()).
SettingsSave saveHardwareConfig(const HardwareConfig &config, const QString &iniPath);
