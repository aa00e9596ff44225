#pragma once

#include <QByteArray>
#include <QtGlobal>

// CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final XOR. The CRC of a
// frame is sent low byte first; running the register over a whole frame including its CRC gives 0.
class ModbusCrc
{
public:
    static constexpr quint16 kInitial = 0xFFFF;

    static quint16 update(quint16 crc, quint8 byte);
    static quint16 compute(const QByteArray &bytes);
    static quint16 compute(const quint8 *bytes, qsizetype size);
    // The frame followed by its CRC, low byte first.
    static QByteArray appended(const QByteArray &frame);
};
