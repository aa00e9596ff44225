#pragma once

#include "common/timevalue.h"

#include <QByteArray>
#include <QtGlobal>

struct HardwareConfig;
struct LinkState;

// Builders of the four requests the PC sends on the line. Each returns the whole frame with its
// CRC, ready for one write.
class RampFrames
{
public:
    static constexpr quint8 kReadInputRegisters = 0x04;
    static constexpr quint8 kWriteMultipleRegisters = 0x10;

    static constexpr quint16 kRampRegisterEven = 32000; // read while the reply count is even
    static constexpr quint16 kRampRegisterOdd = 31000; // read while it is odd
    static constexpr quint16 kRampClockRegister = 30001;
    static constexpr quint16 kRelayPollRegister = 30000;
    static constexpr quint16 kRelayCommandRegister = 40000;

    // Ramp read of 8 input registers; the register alternates with the ramp's valid replies.
    static QByteArray rampRead(quint8 address, quint8 replyCount);
    static quint16 rampReadRegister(quint8 replyCount);
    // Ramp clock set to the given local time: seconds since 1970 and milliseconds.
    static QByteArray rampClockSet(quint8 address, lapora::DateTimeMs now);
    static QByteArray relayPoll(quint8 address);
    static QByteArray relayCommand(quint8 address, quint8 outputs, quint8 raceByte);

    // Outputs byte of the relay command: bit 0 semaphore, bit 1 beacon, bits 2 and 3 functions 3 and 4.
    static quint8 relayOutputs(const HardwareConfig &config, const LinkState &state);
    // Race byte: high nibble the address of the lap ramp (0 without one), low nibble 1 while a race runs.
    static quint8 relayRaceByte(const HardwareConfig &config, const LinkState &state);
};
