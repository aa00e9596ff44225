#pragma once

#include "ramp/serialadapter.h"
#include "sim/simulatorconfig.h"
#include "sim/tracksimulator.h"

#include <QList>
#include <QObject>

#include <memory>

// The adapter of the in-process simulated track: requests written to it reach the simulator;
// its replies become readable after the reply delay plus the time the bytes take on a
// 38400-baud line (Clock::monotonicMs()). Needs no hardware and no event loop.
class SimulatedAdapter : public SerialAdapter
{
public:
    static constexpr const char *kDescription = "Lapora simulovana trat";

    explicit SimulatedAdapter(const SimulatorConfig &config);

    FtStatus deviceCount(int *count) override;
    FtStatus deviceDescription(int index, QString *description) override;
    FtStatus open(const QString &description) override;
    FtStatus close() override;
    bool isOpen() const override { return m_open; }
    FtStatus setBaudRate(int baud) override;
    FtStatus setDataCharacteristics(int, int, int) override;
    FtStatus purge(int mask) override;
    FtStatus setRts(bool raised) override;
    FtStatus write(const QByteArray &bytes) override;
    FtStatus queueStatus(int *waiting) override;
    FtStatus read(QByteArray *bytes, int maxBytes) override;
    // With an event loop, a timer tells when each reply has come down the line.
    bool setDataArrivedHandler(std::function<void()> handler) override;

    TrackSimulator &simulator() { return m_simulator; }
    bool rts() const { return m_rts; }
    // While disconnected the line is dead: nothing reaches the devices and nothing comes back.
    void setConnected(bool connected) { m_connected = connected; }
    // Loses every n-th reply on its way back (0: none), as noise on the line would.
    void setReplyLoss(int everyNth) { m_lossEvery = everyNth; }

private:
    struct Pending {
        qint64 readyAt;
        QByteArray bytes;
    };
    void release();

    TrackSimulator m_simulator;
    int m_replyDelayMs;
    bool m_open = false;
    bool m_rts = false;
    bool m_connected = true;
    int m_lossEvery = 0;
    int m_replies = 0;
    QList<Pending> m_pending;
    QByteArray m_ready;
    std::function<void()> m_dataArrived;
    QObject m_timerContext; // the announcing timers end with the adapter
};

// The simulated track behind the adapter interface, for --demo and tests.
std::unique_ptr<SerialAdapter> makeSimulatedAdapter(const SimulatorConfig &config = SimulatorConfig());
