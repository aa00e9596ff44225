#pragma once

#include "ramp/replydecoder.h"

#include <QByteArray>
#include <QList>

// Builders of the frames the devices send back: used by the simulated track and by tests.
class ReplyFrames
{
public:
    // A function-4 reply with the given data bytes (at most 255).
    static QByteArray readReply(quint8 address, const QByteArray &data);
    // A ramp's read reply: 16-byte header and up to 29 pass records.
    static QByteArray rampReply(quint8 address, const ReplyDecoder::RampReply &reply);
    static QByteArray rampData(const ReplyDecoder::RampReply &reply);
    // The relay board's 6-byte poll reply.
    static QByteArray relayReply(quint8 address, const ReplyDecoder::RelayReply &reply);
    // The echo of a function-16 write.
    static QByteArray writeReply(quint8 address, quint16 startRegister, quint16 count);
    // A Modbus exception reply (function | 0x80, exception code).
    static QByteArray exceptionReply(quint8 address, quint8 function, quint8 code);
};
