/*
 * Decodes a complete read reply from fixed big-endian offsets: a ramp reply is a 16-byte header
 * followed by 8-byte pass records, and a relay reply carries its input bits and firmware version.
 * It also formats the firmware and voltage texts shown for a device.
 */
#include "ramp/replydecoder.h"

namespace {

// Reads big-endian values in which every byte outside 0..size-1 reads as 0, so fields beyond a
// short reply decode as zero without reading past the buffer.
class Bytes
{
public:
    Bytes(const quint8 *data, int size)
        : m_data(data)
        , m_size(size)
    {
    }
    quint8 u8(int at) const { return at >= 0 && at < m_size ? m_data[at] : 0; }
    quint16 u16(int at) const { return quint16((u8(at) << 8) | u8(at + 1)); }
    quint32 u32(int at) const { return (quint32(u16(at)) << 16) | u16(at + 2); }

private:
    const quint8 *m_data;
    int m_size;
};

} // namespace

int ReplyDecoder::passCount(int byteCount)
{
    // The header is two records long, hence the minus 2: 40 bytes give 3 passes and 30 bytes give
    // 1, because the incomplete trailing record is dropped.
    return byteCount >= kHeaderSize + kRecordSize ? byteCount / kRecordSize - 2 : 0;
}

ReplyDecoder::RampReply ReplyDecoder::decodeRamp(const quint8 *data, int byteCount)
{
    const Bytes b(data, byteCount);
    RampReply r;
    r.fwMajor = b.u8(0);
    r.fwMinor = b.u8(1);
    r.clockSeconds = b.u32(2);
    r.clockMs = b.u16(6);
    r.voltageTenths = b.u16(10);
    r.status = b.u8(14);
    const int count = passCount(byteCount);
    r.passes.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int at = kHeaderSize + i * kRecordSize;
        Pass p;
        p.kara = b.u8(at);
        p.charge = b.u8(at + 1);
        p.seconds = b.u32(at + 2);
        p.ms = b.u16(at + 6);
        r.passes.append(p);
    }
    return r;
}

ReplyDecoder::RelayReply ReplyDecoder::decodeRelay(const quint8 *data, int byteCount)
{
    const Bytes b(data, byteCount);
    RelayReply r;
    r.inputs = b.u8(0);
    r.fwMajor = b.u8(4);
    r.fwMinor = b.u8(5);
    return r;
}

QString ReplyDecoder::firmwareText(quint8 major, quint8 minor)
{
    // The minor number is padded to two digits, so 1 and 5 give "FW:  1.05".
    return QStringLiteral("FW:  %1.%2").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
}

// 123 tenths gives "Ucc=12,3 V".
QString ReplyDecoder::voltageText(quint16 tenths)
{
    // One decimal, with the decimal comma of the program's texts.
    return QStringLiteral("Ucc=%1,%2 V").arg(tenths / 10).arg(tenths % 10);
}
