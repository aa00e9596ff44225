#pragma once

#include "ramp/devicestatus.h"

#include <QColor>
#include <QString>

#include <array>

struct HardwareConfig;

// The six owner-drawn panels of the main window's status bar that show the link: panel 0 the
// adapter, 1 the relay board, 2..5 ramps 1..4. A panel of width 0 is not shown.
class LinkStatusPanels
{
public:
    static constexpr int kCount = 6;

    struct Panel {
        QString text;
        int width = 0;
        QColor color;

        bool operator==(const Panel &other) const = default;
    };

    static QColor okColor(); // green
    static QColor errorColor(); // red: no reply, or the ramp's clock is not set
    static QColor intErrColor(); // fuchsia

    static std::array<Panel, kCount> compute(
        bool portOpen, const HardwareConfig &config, const std::array<RampStatus, 4> &ramps, const RelayStatus &relay);
    // Everything compute() depends on, as bits: equal states give equal panels. A reply that
    // changed nothing is told by this, without making the texts.
    static quint32 stateKey(
        bool portOpen, const HardwareConfig &config, const std::array<RampStatus, 4> &ramps, const RelayStatus &relay);
};
