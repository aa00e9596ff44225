/*
 * Turns link state into the six status-bar panels and into a bit key of the same inputs, so the
 * caller can skip building texts when nothing shown changed. compute() and stateKey() must read
 * the same fields: a field read by only one would cause missed or needless redraws.
 */
#include "ramp/linkstatuspanels.h"

#include "ramp/hardwareconfig.h"

QColor LinkStatusPanels::okColor()
{
    return QColor(0x00, 0x80, 0x00);
}

QColor LinkStatusPanels::errorColor()
{
    return QColor(0xFF, 0x00, 0x00);
}

QColor LinkStatusPanels::intErrColor()
{
    return QColor(0xFF, 0x00, 0xFF);
}

std::array<LinkStatusPanels::Panel, LinkStatusPanels::kCount> LinkStatusPanels::compute(
    bool portOpen, const HardwareConfig &config, const std::array<RampStatus, 4> &ramps, const RelayStatus &relay)
{
    std::array<Panel, kCount> panels;
    panels[0] = portOpen ? Panel { QStringLiteral("FTDI OK"), 55, okColor() }
                         : Panel { QStringLiteral("FTDI error"), 55, errorColor() };
    panels[1] = relay.connected ? Panel { QStringLiteral("Relé OK"), 0, okColor() }
                                : Panel { QStringLiteral("Relé Err"), 0, errorColor() };
    // The width is set after the text is chosen, so an inactive relay board hides its panel (width
    // 0) whatever its connection state.
    panels[1].width = config.Rele.Aktivni ? 50 : 0;
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("Rampa%1").arg(i + 1);
        Panel &p = panels[2 + i];
        // The order decides which problem shows: no reply outranks an unset clock, which outranks
        // IntErr.
        if (!ramps[i].connected)
            p = Panel { name + QStringLiteral(" Err"), 0, errorColor() };
        else if (ramps[i].clockUnset)
            p = Panel { name + QStringLiteral(" Hodiny"), 0, errorColor() };
        else if (ramps[i].IntErr)
            p = Panel { name + QStringLiteral(" IntErr"), 0, intErrColor() };
        else
            p = Panel { name + QStringLiteral(" OK"), 0, okColor() };
        p.width = config.Rampa[i].Aktivni ? 79 : 0;
    }
    return panels;
}

quint32 LinkStatusPanels::stateKey(
    bool portOpen, const HardwareConfig &config, const std::array<RampStatus, 4> &ramps, const RelayStatus &relay)
{
    // Bit 0 is the port, bit 1 relay connected and bit 2 relay active, then four bits per ramp
    // from bit 3. Ramp 4 takes bits 15..18.
    quint32 key = quint32(portOpen) | quint32(relay.connected) << 1 | quint32(config.Rele.Aktivni) << 2;
    for (int i = 0; i < 4; ++i) {
        const quint32 ramp = quint32(ramps[i].connected) | quint32(ramps[i].IntErr) << 1
            | quint32(config.Rampa[i].Aktivni) << 2 | quint32(ramps[i].clockUnset) << 3;
        key |= ramp << (3 + 4 * i);
    }
    return key;
}
