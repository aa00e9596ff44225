#pragma once

#include "common/timevalue.h"
#include "ramp/replydecoder.h"
#include "sim/kartmodel.h"
#include "sim/simulatorconfig.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <functional>
#include <optional>

// Ramps 1..4 and the relay board on one line, answering the PC's requests as the devices do.
// A ramp keeps its clock (not set until the first clock-set request: status bit 0, unless the
// configuration has the clocks set from an earlier run), stamps
// passes with it and keeps them until the PC has them: a read of a different register than the
// last read hands out the next batch (up to 29 passes), a read of the same register repeats the
// last batch, so a reply lost on the line is sent again. The relay board reports its inputs and
// keeps the outputs of the last command.
class TrackSimulator
{
public:
    struct RampDevice {
        bool present = false;
        bool clockSet = false;
        lapora::Ms clockOffset = 0; // ramp clock = PC time + offset
        quint8 extraStatus = 0; // status bits set from outside (tests, the command line)
        bool overflowed = false;
        QList<ReplyDecoder::Pass> pending;
        QList<ReplyDecoder::Pass> batch;
        std::optional<quint16> lastRegister;
        int reads = 0;
        int clockSets = 0;
    };

    struct RelayDevice {
        bool present = false;
        quint8 inputs = 0;
        quint8 outputs = 0;
        quint8 raceByte = 0;
        int commands = 0;
        int polls = 0;
    };

    // What one read of a ramp did: the batch it handed out (new, or repeated for a read at the
    // same register) and the batch the ramp dropped because the register changed.
    struct ReadEvent {
        int ramp = 0;
        quint16 reg = 0;
        int batchSize = 0;
        bool newBatch = false;
        int droppedSize = 0;
        quint16 droppedRegister = 0;
    };

    TrackSimulator(const SimulatorConfig &config, lapora::DateTimeMs start);

    // Called for every ramp read, before its reply goes out.
    void setReadObserver(std::function<void(const ReadEvent &)> observer) { m_readObserver = std::move(observer); }
    // Called for every pass a ramp stores, with the time stamp of the ramp's clock.
    void setPassObserver(std::function<void(int ramp, int kart, lapora::DateTimeMs stamp)> observer)
    {
        m_passObserver = std::move(observer);
    }

    // Bytes from the PC, in any pieces; returns the reply bytes of every request completed by them.
    QByteArray feed(const QByteArray &bytes, lapora::DateTimeMs now);
    // Lets the karts drive up to now (also done by every request).
    void advanceTo(lapora::DateTimeMs now);

    // A pass put on a ramp by hand, stamped with the ramp's clock at time now.
    void addPass(int ramp, int kart, lapora::DateTimeMs now, int charge = 8);
    void setRelayInputs(quint8 inputs) { m_relay.inputs = inputs; }
    void setStatusBits(int ramp, quint8 bits) { m_ramps[ramp - 1].extraStatus = bits; }
    // The ramp loses power for a moment: its clock starts again from 1.1.2000 and stays unset
    // until the next clock-set request. The passes it holds are kept.
    void powerCycleRamp(int ramp, lapora::DateTimeMs now);

    const RampDevice &ramp(int ramp) const { return m_ramps[ramp - 1]; }
    const RelayDevice &relay() const { return m_relay; }
    const SimulatorConfig &config() const { return m_config; }
    // Passes ever produced by the karts and hand, per ramp.
    int producedPasses(int ramp) const { return m_produced[ramp - 1]; }

private:
    std::optional<QByteArray> handleFrame(const QByteArray &frame, lapora::DateTimeMs now);
    QByteArray rampRead(int ramp, quint16 reg, lapora::DateTimeMs now);
    void storePass(int ramp, int kart, int charge, lapora::DateTimeMs at);
    quint8 rampStatus(const RampDevice &ramp) const;

    SimulatorConfig m_config;
    KartModel m_karts;
    std::array<RampDevice, 4> m_ramps;
    std::array<int, 4> m_produced {};
    RelayDevice m_relay;
    QByteArray m_rx;
    std::function<void(const ReadEvent &)> m_readObserver;
    std::function<void(int, int, lapora::DateTimeMs)> m_passObserver;
};
