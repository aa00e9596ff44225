#pragma once

#include "common/timevalue.h"

#include <QString>

#include <array>

// What the link knows about one ramp, as the service panel and the status bar show it.
// The texts are made when they are shown, not at each of the many replies.
struct RampStatus {
    bool connected = false;
    bool replied = false; // a reply was read since the link came up
    quint8 fwMajor = 0;
    quint8 fwMinor = 0;
    lapora::DateTimeMs clockTime = 0; // the ramp's clock
    quint16 voltageTenths = 0;
    quint8 statusByte = 0;
    std::array<bool, 4> flags {}; // status bits 0..3
    bool IntErr = false; // any status bit set
    // The clock in the ramp's replies is far from the PC's: its passes are re-based on the
    // PC's time until the clock is set.
    bool clockUnset = false;

    // Empty before the first reply.
    QString firmware() const; // "FW:  1.05"
    QString clock() const; // "dd.mm.yyyy hh:nn:ss.zzz"
    QString voltage() const; // "Ucc=12,5 V"

    // The text of status bit 0..3.
    static QString flagText(int bit);
};

// What the link knows about the relay board.
struct RelayStatus {
    bool connected = false;
    bool replied = false;
    quint8 fwMajor = 0;
    quint8 fwMinor = 0;
    QString firmware() const;
    std::array<bool, 4> inputs {}; // Start, Stop, Stop without printing, input 4

    // "1 Start", "2 Stop", "3 Stop bez Tisku", "4 IN4"
    static QString inputText(int input);
    // "Start", "Stop", "Stop bez tisku", "IN4" (the passes log)
    static QString inputName(int input);
};
