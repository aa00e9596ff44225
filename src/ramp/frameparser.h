#pragma once

#include <QtGlobal>

#include <array>

// The receive side of the line, fed one byte at a time in arrival order. It finds a frame by its
// address (1..5) and function (4 or 16), collects it and checks its CRC; it needs no look-ahead
// and keeps no bytes beyond the current frame. Whatever it is fed, it never reads or writes
// outside its buffer and always returns to waiting for an address after a frame, valid or not.
class FrameParser
{
public:
    enum class Result {
        None, // the byte was consumed; no frame ended with it
        ReadReply, // a function-4 reply with a valid CRC is complete: address(), byteCount(), data()
        WriteReply, // a function-16 reply with a valid CRC is complete: writeStart(), writeCount()
        BadCrc, // a frame ended but its CRC did not check; it is dropped
    };

    static constexpr int kFrameSize = 258; // address, function, count, up to 255 data bytes

    // Feeds one received byte.
    Result processByte(quint8 byte);
    void reset();

    quint16 rxIndex() const { return m_rxIndex; }
    quint8 address() const { return m_frame[0]; }
    quint8 function() const { return m_frame[1]; }
    // Function 4: the byte count N and the N data bytes of the last complete frame.
    quint8 byteCount() const { return m_frame[2]; }
    const quint8 *data() const { return m_frame.data() + 3; }
    // Function 16: the echoed start register and register count.
    quint16 writeStart() const { return m_writeStart; }
    quint16 writeCount() const { return m_writeCount; }

private:
    quint16 m_rxIndex = 0;
    quint16 m_rxCrc = 0xFFFF;
    std::array<quint8, kFrameSize> m_frame {};
    quint16 m_writeStart = 0;
    quint16 m_writeCount = 0;
};
