#pragma once

struct HardwareConfig;

// The editing rules of the hardware page: what a click on a boolean cell of the ramp grid or
// the relay grid changes. Kept apart from the widgets so that every rule can be checked alone.
class HardwareRoles
{
public:
    enum class RampColumn { Aktivni, ProStart, ProData, ProPITin, ProPITout };
    enum class RelayColumn { Aktivni, ProSemafor, ProMajak, DalkovePokyny };

    // Toggles one cell of ramp rampIndex (0..3).
    // - Aktivni off clears the ramp's roles; on sets only Aktivni.
    // - ProStart toggles freely.
    // - ProData, ProPITin and ProPITout are each held by one ramp at most; taking ProData drops
    //   the ramp's PIT roles, taking a PIT role drops its ProData and its other PIT role.
    // - A ramp left with any role is active.
    static void toggleRamp(HardwareConfig &config, int rampIndex, RampColumn column);
    // Toggles one cell of the relay board: Aktivni off clears its roles; any role makes it active.
    static void toggleRelay(HardwareConfig &config, RelayColumn column);

    // The text shown when the ramp grid is clicked during a race, and its caption.
    static const char *raceRunningRefusal();
    static const char *raceRunningRefusalCaption();
};
