/*
 * Assembles each request byte by byte: address, function code, big-endian register and count
 * fields, then ModbusCrc::appended adds the CRC. relayOutputs and relayRaceByte derive the two
 * data bytes of the relay command.
 */
#include "ramp/rampframes.h"

#include "ramp/hardwareconfig.h"
#include "ramp/linkstate.h"
#include "ramp/modbuscrc.h"

namespace {

void put16(QByteArray &frame, quint16 value)
{
    frame.append(char(value >> 8));
    frame.append(char(value & 0xFF));
}

void put32(QByteArray &frame, quint32 value)
{
    put16(frame, quint16(value >> 16));
    put16(frame, quint16(value & 0xFFFF));
}

} // namespace

quint16 RampFrames::rampReadRegister(quint8 replyCount)
{
    // Example: reply counts 0, 1, 2 read 32000, 31000, 32000. When the count wraps from 255 to 0
    // it still goes from odd to even.
    return (replyCount & 1) ? kRampRegisterOdd : kRampRegisterEven;
}

QByteArray RampFrames::rampRead(quint8 address, quint8 replyCount)
{
    QByteArray f;
    f.append(char(address));
    f.append(char(kReadInputRegisters));
    put16(f, rampReadRegister(replyCount));
    put16(f, 8);
    return ModbusCrc::appended(f);
}

QByteArray RampFrames::rampClockSet(quint8 address, lapora::DateTimeMs now)
{
    // Milliseconds are taken from the time since the Unix epoch day. Before that day the remainder
    // would be negative, so it becomes 0.
    const lapora::DateTimeMs sinceEpoch = now - lapora::kUnixEpochDay * lapora::kMsPerDay;
    const quint32 seconds = lapora::rampSeconds(now);
    const quint16 ms = sinceEpoch < 0 ? 0 : quint16(sinceEpoch % lapora::kMsPerSecond);
    QByteArray f;
    f.append(char(address));
    f.append(char(kWriteMultipleRegisters));
    put16(f, kRampClockRegister);
    // Three registers carry six bytes, four of seconds and two of milliseconds, hence the byte
    // count 6.
    put16(f, 3);
    f.append(char(6));
    put32(f, seconds);
    put16(f, ms);
    return ModbusCrc::appended(f);
}

QByteArray RampFrames::relayPoll(quint8 address)
{
    QByteArray f;
    f.append(char(address));
    f.append(char(kReadInputRegisters));
    put16(f, kRelayPollRegister);
    put16(f, 3);
    return ModbusCrc::appended(f);
}

QByteArray RampFrames::relayCommand(quint8 address, quint8 outputs, quint8 raceByte)
{
    QByteArray f;
    f.append(char(address));
    f.append(char(kWriteMultipleRegisters));
    put16(f, kRelayCommandRegister);
    put16(f, 1);
    f.append(char(2));
    f.append(char(outputs));
    f.append(char(raceByte));
    return ModbusCrc::appended(f);
}

quint8 RampFrames::relayOutputs(const HardwareConfig &config, const LinkState &state)
{
    quint8 out = 0;
    // The semaphore and beacon bits need the relay role as well as a request or a test switch.
    // Functions 3 and 4 follow LinkState alone.
    if (config.Rele.ProSemafor && (state.SemaforOn || state.SemaforTest))
        out |= 0x01;
    if (config.Rele.ProMajak && (state.MajakOn || state.MajakTest))
        out |= 0x02;
    if (state.Funkce3)
        out |= 0x04;
    if (state.Funkce4)
        out |= 0x08;
    return out;
}

quint8 RampFrames::relayRaceByte(const HardwareConfig &config, const LinkState &state)
{
    const int index = config.dataRampIndex();
    // Only the address's low four bits fit the nibble. For example, address 2 with a race running
    // gives 0x21.
    const quint8 address = index < 0 ? 0 : quint8(config.Rampa[index].Adresa & 0x0F);
    return quint8((address << 4) | (state.RaceFlag ? 1 : 0));
}
