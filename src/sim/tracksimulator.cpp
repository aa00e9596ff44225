/*
 * Emulates the ramps and the relay board as addressed register devices. feed() collects bytes,
 * cuts them into complete frames with a matching CRC and passes each frame to handleFrame().
 * handleFrame() first lets the kart model drive up to the request time, then answers from the
 * device's state. Passes from the karts or from addPass() go through storePass(), which stamps
 * them with the ramp's own clock and queues them. rampRead() hands them out in batches, and
 * observers set from outside see each stored pass and each ramp read.
 */
#include "sim/tracksimulator.h"

#include "ramp/modbuscrc.h"
#include "ramp/rampframes.h"
#include "ramp/replyframes.h"

using lapora::DateTimeMs;

namespace {

constexpr int kMaxPassesPerReply = 29;
// An unset ramp clock starts from 1.1.2000 plus its running time.
const DateTimeMs kUnsetClock = lapora::fromRampTime(946684800, 0);

quint16 get16(const QByteArray &f, int at)
{
    // Big-endian: the bytes 0x12 0x34 give 0x1234.
    return quint16((quint8(f[at]) << 8) | quint8(f[at + 1]));
}

quint32 get32(const QByteArray &f, int at)
{
    return (quint32(get16(f, at)) << 16) | get16(f, at + 2);
}

} // namespace

TrackSimulator::TrackSimulator(const SimulatorConfig &config, DateTimeMs start)
    : m_config(config)
    , m_karts(config, start)
{
    for (int i = 0; i < 4; ++i) {
        m_ramps[i].present = config.rampPresent[i];
        m_ramps[i].clockSet = config.clocksSet;
        // At the start time an unset clock reads exactly 1.1.2000 00:00:00.000, and it runs on
        // from there.
        m_ramps[i].clockOffset = config.clocksSet ? 0 : kUnsetClock - start;
    }
    m_relay.present = config.relayPresent;
}

void TrackSimulator::advanceTo(DateTimeMs now)
{
    for (const KartModel::Crossing &c : m_karts.advanceTo(now))
        storePass(c.ramp, c.kart, c.charge, c.at);
}

void TrackSimulator::addPass(int ramp, int kart, DateTimeMs now, int charge)
{
    // The karts go first, so their passes before now are queued ahead of this one and the queue
    // stays in time order.
    advanceTo(now);
    storePass(ramp, kart, charge, now);
}

void TrackSimulator::powerCycleRamp(int ramp, DateTimeMs now)
{
    if (ramp < 1 || ramp > 4)
        return;
    // Passes from before the power cut still get the old clock.
    advanceTo(now);
    RampDevice &r = m_ramps[ramp - 1];
    r.clockSet = false;
    r.clockOffset = kUnsetClock - now;
}

void TrackSimulator::storePass(int ramp, int kart, int charge, DateTimeMs at)
{
    if (ramp < 1 || ramp > 4 || !m_ramps[ramp - 1].present)
        return;
    RampDevice &r = m_ramps[ramp - 1];
    const DateTimeMs stamp = at + r.clockOffset;
    const DateTimeMs sinceEpoch = stamp - lapora::kUnixEpochDay * lapora::kMsPerDay;
    ReplyDecoder::Pass p;
    p.kara = quint8(kart);
    p.charge = quint8(charge);
    p.seconds = lapora::rampSeconds(stamp);
    // The milliseconds come from the time since 1.1.1970; a stamp before that gets 0.
    p.ms = sinceEpoch < 0 ? 0 : quint16(sinceEpoch % 1000);
    if (p.isZeroTime())
        p.ms = 1; // a ramp never stamps the zero time
    r.pending.append(p);
    ++m_produced[ramp - 1];
    // The observer also sees a pass that the overflow below drops at once, and the produced count
    // includes it.
    if (m_passObserver)
        m_passObserver(ramp, kart, p.time());
    // With a capacity of 2000, storing the 2001st pending pass drops the oldest one and marks the
    // ramp overflowed. A capacity below 1 still keeps one pass.
    if (r.pending.size() > qMax(1, m_config.bufferCapacity)) {
        r.pending.removeFirst();
        r.overflowed = true;
    }
}

quint8 TrackSimulator::rampStatus(const RampDevice &ramp) const
{
    quint8 status = ramp.extraStatus;
    if (!ramp.clockSet)
        status |= 0x01;
    if (ramp.overflowed)
        status |= 0x02;
    return status;
}

QByteArray TrackSimulator::feed(const QByteArray &bytes, DateTimeMs now)
{
    m_rx += bytes;
    QByteArray out;
    // Look for a request at the start of what was received; a byte that cannot start one is dropped.
    while (m_rx.size() >= 2) {
        const quint8 address = quint8(m_rx[0]);
        const quint8 function = quint8(m_rx[1]);
        int length = 0;
        if (address < 1 || address > 5) {
            m_rx.remove(0, 1);
            continue;
        }
        if (function == RampFrames::kReadInputRegisters) {
            length = 8;
        } else if (function == RampFrames::kWriteMultipleRegisters) {
            if (m_rx.size() < 7)
                break;
            // Byte 6 is the data byte count. The frame is address, function, register, count, that
            // byte, the data and a two-byte CRC, so a clock set with 6 data bytes is 15 bytes
            // long.
            length = 9 + quint8(m_rx[6]);
        } else {
            m_rx.remove(0, 1);
            continue;
        }
        // The frame is incomplete, so it is kept until the next piece arrives. A read request fed
        // as 5 bytes and then 3 bytes is answered on the second call.
        if (m_rx.size() < length)
            break;
        const QByteArray frame = m_rx.left(length);
        // The CRC computed over a whole frame, its own CRC included, is zero when it matches.
        // Otherwise the search moves on by one byte and looks for a frame there.
        if (ModbusCrc::compute(frame) != 0) {
            m_rx.remove(0, 1);
            continue;
        }
        m_rx.remove(0, length);
        if (const std::optional<QByteArray> reply = handleFrame(frame, now))
            out += *reply;
    }
    // Nothing sensible is ever this long: drop a stuck remainder.
    if (m_rx.size() > 512)
        m_rx.clear();
    return out;
}

std::optional<QByteArray> TrackSimulator::handleFrame(const QByteArray &f, DateTimeMs now)
{
    advanceTo(now);
    const int address = quint8(f[0]);
    const quint8 function = quint8(f[1]);
    const quint16 reg = get16(f, 2);
    const quint16 count = get16(f, 4);

    if (address >= 1 && address <= 4) {
        RampDevice &r = m_ramps[address - 1];
        // An absent device stays silent, as on a real line.
        if (!r.present)
            return std::nullopt;
        if (function == RampFrames::kReadInputRegisters && count == 8
            && (reg == RampFrames::kRampRegisterEven || reg == RampFrames::kRampRegisterOdd))
            return rampRead(address, reg, now);
        if (function == RampFrames::kWriteMultipleRegisters && reg == RampFrames::kRampClockRegister && count == 3
            && quint8(f[6]) == 6) {
            // The six data bytes are 32-bit seconds followed by 16-bit milliseconds. The offset
            // makes the ramp clock read that time at now.
            const DateTimeMs set = lapora::fromRampTime(get32(f, 7), get16(f, 11));
            r.clockOffset = set - now;
            r.clockSet = true;
            ++r.clockSets;
            return ReplyFrames::writeReply(quint8(address), reg, count);
        }
        // Any other request to a present device gets an exception reply with code 0x02.
        return ReplyFrames::exceptionReply(quint8(address), function, 0x02);
    }

    if (!m_relay.present)
        return std::nullopt;
    if (function == RampFrames::kReadInputRegisters && reg == RampFrames::kRelayPollRegister && count == 3) {
        ++m_relay.polls;
        return ReplyFrames::relayReply(quint8(address), { m_relay.inputs, 1, 3 });
    }
    if (function == RampFrames::kWriteMultipleRegisters && reg == RampFrames::kRelayCommandRegister && count == 1
        && quint8(f[6]) == 2) {
        m_relay.outputs = quint8(f[7]);
        m_relay.raceByte = quint8(f[8]);
        ++m_relay.commands;
        return ReplyFrames::writeReply(quint8(address), reg, count);
    }
    return ReplyFrames::exceptionReply(quint8(address), function, 0x02);
}

QByteArray TrackSimulator::rampRead(int ramp, quint16 reg, DateTimeMs now)
{
    RampDevice &r = m_ramps[ramp - 1];
    ++r.reads;
    ReadEvent event;
    event.ramp = ramp;
    event.reg = reg;
    // The first read ever counts as a new register.
    if (!r.lastRegister || *r.lastRegister != reg) {
        // A new register: the PC has the last batch; hand out the next one.
        event.newBatch = true;
        event.droppedSize = int(r.batch.size());
        event.droppedRegister = r.lastRegister.value_or(0);
        // With 70 passes pending, reads that alternate between the two registers hand out 29, 29
        // and then 12.
        r.batch = r.pending.mid(0, kMaxPassesPerReply);
        r.pending.remove(0, r.batch.size());
        r.lastRegister = reg;
        // The overflow bit stays until the ramp has handed out everything it holds. It is cleared
        // before the status below is built.
        if (r.pending.isEmpty())
            r.overflowed = false;
    }
    const DateTimeMs clock = now + r.clockOffset;
    const DateTimeMs sinceEpoch = clock - lapora::kUnixEpochDay * lapora::kMsPerDay;
    ReplyDecoder::RampReply reply;
    reply.fwMajor = 2;
    reply.fwMinor = 7;
    reply.clockSeconds = lapora::rampSeconds(clock);
    reply.clockMs = sinceEpoch < 0 ? 0 : quint16(sinceEpoch % 1000);
    // The supply wanders a little around its value.
    reply.voltageTenths = quint16(qMax(0, m_config.voltageTenths + (r.reads % 3) - 1));
    reply.status = rampStatus(r);
    reply.passes = r.batch;
    event.batchSize = int(r.batch.size());
    if (m_readObserver)
        m_readObserver(event);
    return ReplyFrames::rampReply(quint8(ramp), reply);
}
