#pragma once

#include "common/timevalue.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// One decoded event of the ramp link: a kart's pass over a ramp, or a relay-board report with at
// least one input active. For a relay report (Rampa 5) Kara, Accu and Cas carry no meaning.
struct TPrujezd {
    quint8 Rampa = 0; // 1..4 ramp, 5 relay board
    quint8 Kara = 0; // transponder number 0..255
    QString Accu; // battery charge in percent, e.g. "80"
    lapora::DateTimeMs Cas = 0; // pass time on the ramp's clock
    bool Start = false;
    bool Stop = false;
    bool StopBezTisku = false;
    bool IN4 = false;

    bool operator==(const TPrujezd &other) const = default;
};

Q_DECLARE_METATYPE(TPrujezd)
