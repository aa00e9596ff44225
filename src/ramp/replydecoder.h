#pragma once

#include "common/timevalue.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// Field decoding of a complete, CRC-checked read reply. Bytes a short reply does not carry read as 0.
class ReplyDecoder
{
public:
    static constexpr int kHeaderSize = 16;
    static constexpr int kRecordSize = 8;

    struct Pass {
        quint8 kara = 0;
        quint8 charge = 0; // tens of percent
        quint32 seconds = 0;
        quint16 ms = 0;

        bool isZeroTime() const { return seconds == 0 && ms == 0; }
        lapora::DateTimeMs time() const { return lapora::fromRampTime(seconds, ms); }
    };

    struct RampReply {
        quint8 fwMajor = 0;
        quint8 fwMinor = 0;
        quint32 clockSeconds = 0;
        quint16 clockMs = 0;
        quint16 voltageTenths = 0;
        quint8 status = 0;
        QList<Pass> passes; // in frame order
    };

    struct RelayReply {
        quint8 inputs = 0; // bit 0 Start, 1 Stop, 2 Stop without printing, 3 input 4
        quint8 fwMajor = 0;
        quint8 fwMinor = 0;
    };

    // Pass records carried by N data bytes: N div 8 - 2 from 24 bytes on, else none.
    static int passCount(int byteCount);
    static RampReply decodeRamp(const quint8 *data, int byteCount);
    static RelayReply decodeRelay(const quint8 *data, int byteCount);

    // "FW:  %u.%.2u"
    static QString firmwareText(quint8 major, quint8 minor);
    // "Ucc=%.1f V"
    static QString voltageText(quint16 tenths);
};
