/*
 * Applies one grid click to a HardwareConfig in place. toggleRamp and toggleRelay flip the clicked
 * flag, then restore the exclusivity and activity rules, so the config stays consistent whatever
 * order cells are clicked in. The refusal texts are constant strings for the caller to show.
 */
#include "ramp/hardwareroles.h"

#include "ramp/hardwareconfig.h"

namespace {

// Gives the role to ramp index or takes it away when it already has it; no other ramp keeps it.
void toggleExclusive(HardwareConfig &config, int index, bool TRampaHW::*role)
{
    // Reading had before clearing is needed, because clearing first would lose whether this ramp
    // held the role. Example: ramp 2 holds ProData, so clicking it clears all four and sets ramp 2
    // to !true, leaving no ramp with it.
    const bool had = config.Rampa[index].*role;
    for (TRampaHW &r : config.Rampa)
        r.*role = false;
    config.Rampa[index].*role = !had;
}

} // namespace

void HardwareRoles::toggleRamp(HardwareConfig &config, int rampIndex, RampColumn column)
{
    // An index outside 0..3 changes nothing instead of reaching past the array.
    if (rampIndex < 0 || rampIndex >= HardwareConfig::kRamps)
        return;
    TRampaHW &ramp = config.Rampa[rampIndex];
    switch (column) {
    case RampColumn::Aktivni:
        ramp.Aktivni = !ramp.Aktivni;
        if (!ramp.Aktivni) {
            ramp.ProData = ramp.ProStart = ramp.ProPITin = ramp.ProPITout = false;
        }
        break;
    case RampColumn::ProStart:
        ramp.ProStart = !ramp.ProStart;
        break;
    case RampColumn::ProData:
        toggleExclusive(config, rampIndex, &TRampaHW::ProData);
        if (ramp.ProData)
            ramp.ProPITin = ramp.ProPITout = false;
        break;
    case RampColumn::ProPITin:
        toggleExclusive(config, rampIndex, &TRampaHW::ProPITin);
        if (ramp.ProPITin)
            ramp.ProData = ramp.ProPITout = false;
        break;
    case RampColumn::ProPITout:
        toggleExclusive(config, rampIndex, &TRampaHW::ProPITout);
        if (ramp.ProPITout)
            ramp.ProData = ramp.ProPITin = false;
        break;
    }
    // This runs after every column and over all ramps, so after any call each ramp holding a role
    // is active.
    for (TRampaHW &r : config.Rampa) {
        if (r.hasAnyRole())
            r.Aktivni = true;
    }
}

void HardwareRoles::toggleRelay(HardwareConfig &config, RelayColumn column)
{
    TReleHW &rele = config.Rele;
    switch (column) {
    case RelayColumn::Aktivni:
        rele.Aktivni = !rele.Aktivni;
        if (!rele.Aktivni)
            rele.ProSemafor = rele.ProMajak = rele.DalkovePokyny = false;
        break;
    case RelayColumn::ProSemafor:
        rele.ProSemafor = !rele.ProSemafor;
        break;
    case RelayColumn::ProMajak:
        rele.ProMajak = !rele.ProMajak;
        break;
    case RelayColumn::DalkovePokyny:
        rele.DalkovePokyny = !rele.DalkovePokyny;
        break;
    }
    if (rele.hasAnyRole())
        rele.Aktivni = true;
}

const char *HardwareRoles::raceRunningRefusal()
{
    return "Během aktivního závodu nelze měnit nastavení snímacích ramp! Nejprve ukončete běžící závod.";
}

const char *HardwareRoles::raceRunningRefusalCaption()
{
    return "Výstraha!";
}
