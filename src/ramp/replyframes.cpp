/*
 * Builds the byte frames of Modbus replies. Each public builder lays out the address, the function
 * and the payload, then passes the frame to ModbusCrc::appended. rampData and relayReply first
 * pack a device's decoded reply into data bytes, and readReply wraps those bytes. put16 and put32
 * write multi-byte fields high byte first.
 */
#include "ramp/replyframes.h"

#include "ramp/modbuscrc.h"

namespace {

// Big-endian: 0x1234 is written as 0x12, then 0x34.
void put16(QByteArray &out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, quint16(v >> 16));
    put16(out, quint16(v & 0xFFFF));
}

} // namespace

QByteArray ReplyFrames::readReply(quint8 address, const QByteArray &data)
{
    QByteArray f;
    f.append(char(address));
    f.append(char(0x04));
    // The byte count is a single byte, so any data past 255 bytes is cut off.
    const QByteArray body = data.left(255);
    f.append(char(body.size()));
    f.append(body);
    return ModbusCrc::appended(f);
}

QByteArray ReplyFrames::rampData(const ReplyDecoder::RampReply &reply)
{
    QByteArray d;
    d.append(char(reply.fwMajor));
    d.append(char(reply.fwMinor));
    put32(d, reply.clockSeconds);
    put16(d, reply.clockMs);
    put16(d, 0);
    put16(d, reply.voltageTenths);
    put16(d, 0);
    d.append(char(reply.status));
    d.append(char(0));
    // The header is 16 bytes and each pass takes 8, so 29 passes give 16 + 232 = 248 bytes; a 30th
    // pass would need 256 bytes, over readReply's limit.
    const int count = qMin<int>(reply.passes.size(), 29);
    for (int i = 0; i < count; ++i) {
        const ReplyDecoder::Pass &p = reply.passes.at(i);
        d.append(char(p.kara));
        d.append(char(p.charge));
        put32(d, p.seconds);
        put16(d, p.ms);
    }
    return d;
}

QByteArray ReplyFrames::rampReply(quint8 address, const ReplyDecoder::RampReply &reply)
{
    return readReply(address, rampData(reply));
}

QByteArray ReplyFrames::relayReply(quint8 address, const ReplyDecoder::RelayReply &reply)
{
    QByteArray d;
    d.append(char(reply.inputs));
    d.append(char(0));
    d.append(char(0));
    d.append(char(0));
    d.append(char(reply.fwMajor));
    d.append(char(reply.fwMinor));
    return readReply(address, d);
}

QByteArray ReplyFrames::writeReply(quint8 address, quint16 startRegister, quint16 count)
{
    QByteArray f;
    f.append(char(address));
    f.append(char(0x10));
    put16(f, startRegister);
    put16(f, count);
    return ModbusCrc::appended(f);
}

QByteArray ReplyFrames::exceptionReply(quint8 address, quint8 function, quint8 code)
{
    QByteArray f;
    f.append(char(address));
    // Setting the high bit marks an exception; for example, function 4 becomes 0x84.
    f.append(char(function | 0x80));
    f.append(char(code));
    return ModbusCrc::appended(f);
}
