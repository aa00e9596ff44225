/*
 * Decodes replies one byte at a time, with m_rxIndex as the position in the current frame. The CRC
 * runs over every byte, its own two included, so a correct frame leaves it 0.
 */
#include "ramp/frameparser.h"

#include "ramp/modbuscrc.h"

namespace {
constexpr quint8 kFirstAddress = 1;
constexpr quint8 kLastAddress = 5;
constexpr quint8 kRead = 0x04;
constexpr quint8 kWrite = 0x10;
} // namespace

void FrameParser::reset()
{
    m_rxIndex = 0;
    m_rxCrc = ModbusCrc::kInitial;
}

FrameParser::Result FrameParser::processByte(quint8 byte)
{
    // Restarted for each byte that could begin a frame, skipped ones included.
    if (m_rxIndex == 0)
        m_rxCrc = ModbusCrc::kInitial;
    m_rxCrc = ModbusCrc::update(m_rxCrc, byte);

    if (m_rxIndex == 0) {
        m_frame[0] = byte;
        if (byte >= kFirstAddress && byte <= kLastAddress)
            m_rxIndex = 1;
        return Result::None;
    }
    if (m_rxIndex == 1) {
        m_frame[1] = byte;
        // Anything else, Modbus exception replies (bit 7 set) included, ends the frame here;
        // the rejected byte is not looked at again as an address.
        m_rxIndex = (byte == kRead || byte == kWrite) ? 2 : 0;
        return Result::None;
    }

    if (m_frame[1] == kRead) {
        // Read before the count byte is stored, so it is stale at index 2 but unused there.
        const int n = m_frame[2];
        if (m_rxIndex == 2) {
            m_frame[2] = byte;
            ++m_rxIndex;
            return Result::None;
        }
        // With n = 4 the data go to indices 3..6. Index 7 is the first CRC byte, and index 8, the
        // second, ends the frame. With n = 255 the data reach index 257, the buffer's last.
        if (m_rxIndex <= n + 2) {
            m_frame[m_rxIndex] = byte;
            ++m_rxIndex;
            return Result::None;
        }
        if (m_rxIndex == n + 3) {
            ++m_rxIndex;
            return Result::None;
        }
        m_rxIndex = 0;
        return m_rxCrc == 0 ? Result::ReadReply : Result::BadCrc;
    }

    // Function 16: start register, register count, CRC.
    switch (m_rxIndex) {
    case 2:
        m_writeStart = quint16(byte << 8);
        break;
    case 3:
        m_writeStart |= byte;
        break;
    case 4:
        m_writeCount = quint16(byte << 8);
        break;
    case 5:
        m_writeCount |= byte;
        break;
    case 6:
        break;
    default:
        m_rxIndex = 0;
        return m_rxCrc == 0 ? Result::WriteReply : Result::BadCrc;
    }
    ++m_rxIndex;
    return Result::None;
}
