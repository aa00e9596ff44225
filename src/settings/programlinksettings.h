#pragma once

#include "ramp/linksettings.h"

struct ProgramSettings;

// The ramp link's settings, read from the program settings each time the link asks.
class ProgramLinkSettings : public LinkSettingsSource
{
public:
    explicit ProgramLinkSettings(const ProgramSettings &settings)
        : m_settings(settings)
    {
    }

    LinkSettings linkSettings() const override;

private:
    const ProgramSettings &m_settings;
};
