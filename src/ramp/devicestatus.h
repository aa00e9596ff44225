#pragma once

#include <QString>

#include <array>

// What the link knows about one ramp, as the service panel and the status bar show it.
struct RampStatus {
    bool connected = false;
    QString firmware; // "FW:  1.05"
    QString clock; // "dd.mm.yyyy hh:nn:ss.zzz"
    QString voltage; // "Ucc=12,5 V"
    QString roles; // "Pro: ( Start Časy )"
    quint8 statusByte = 0;
    std::array<bool, 4> flags {}; // status bits 0..3
    bool IntErr = false; // any status bit set

    // The text of status bit 0..3.
    static QString flagText(int bit);
};

// What the link knows about the relay board.
struct RelayStatus {
    bool connected = false;
    QString firmware;
    std::array<bool, 4> inputs {}; // Start, Stop, Stop without printing, input 4

    // "1 Start", "2 Stop", "3 Stop bez Tisku", "4 IN4"
    static QString inputText(int input);
    // "Start", "Stop", "Stop bez tisku", "IN4" (the passes log)
    static QString inputName(int input);
};
