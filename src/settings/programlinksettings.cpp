/*
 * Copies the program settings' link keys into a LinkSettings, one field each, at each call, so the
 * link always sees the current values.
 */
#include "settings/programlinksettings.h"

#include "settings/programsettings.h"

LinkSettings ProgramLinkSettings::linkSettings() const
{
    LinkSettings s;
    s.adapterDescription = m_settings.ed_FTDI_popis;
    s.txIntervalMs = m_settings.TX_interval;
    s.maxRxIntervalMs = m_settings.Max_RX_interval;
    s.beaconSeconds = m_settings.ED_MajakTime;
    s.raceRts = m_settings.RTSuse;
    return s;
}
