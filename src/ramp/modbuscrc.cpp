/*
 * Table-driven CRC-16/MODBUS. Each table entry is the register after shifting one byte value
 * through the polynomial eight times, so update() handles a byte with one lookup.
 */
#include "ramp/modbuscrc.h"

#include <array>

namespace {

constexpr std::array<quint16, 256> makeTable()
{
    std::array<quint16, 256> table {};
    for (int i = 0; i < 256; ++i) {
        quint16 crc = quint16(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<quint16, 256> kTable = makeTable();

} // namespace

quint16 ModbusCrc::update(quint16 crc, quint8 byte)
{
    // The low byte of the register XORed with the input selects the entry, and the high byte
    // shifts down into the result.
    return quint16(kTable[(byte ^ crc) & 0xFF] ^ (crc >> 8));
}

quint16 ModbusCrc::compute(const quint8 *bytes, qsizetype size)
{
    quint16 crc = kInitial;
    for (qsizetype i = 0; i < size; ++i)
        crc = update(crc, bytes[i]);
    return crc;
}

quint16 ModbusCrc::compute(const QByteArray &bytes)
{
    return compute(reinterpret_cast<const quint8 *>(bytes.constData()), bytes.size());
}

QByteArray ModbusCrc::appended(const QByteArray &frame)
{
    const quint16 crc = compute(frame);
    QByteArray out = frame;
    // The CRC goes low byte first, unlike the big-endian fields put16 writes into frame bodies.
    out.append(char(crc & 0xFF));
    out.append(char(crc >> 8));
    return out;
}
