#pragma once

#include "common/errorlog.h"
#include "common/usermessage.h"
#include "ramp/devicestatus.h"
#include "ramp/frameparser.h"
#include "ramp/ftstatus.h"
#include "ramp/linksettings.h"
#include "ramp/linkstatuspanels.h"
#include "ramp/linktimer.h"
#include "ramp/passorigin.h"
#include "ramp/replybatchsink.h"
#include "ramp/servicelog.h"
#include "ramp/tprujezd.h"
#include "ramp/tracksignals.h"

#include <QObject>

#include <array>
#include <memory>
#include <optional>

struct HardwareConfig;
struct LinkState;
class SerialAdapter;

// The ramp link: the adapter timers and the 20-slot polling cycle, the receive parser and what a
// valid reply changes (device status, link state, pass events), the link time-outs, the beacon
// timer and the service logs. Everything runs on the main thread. Each timer handler is a public
// method; in live mode QTimers call them, in manual mode a test advances a ManualClock and calls
// runDueTimers() (or a handler directly). No exception leaves a handler: each is caught and
// written to the error log as "exception <handler>: <message>".
//
// The race engine drives the semaphore, the race bit, RTS and the beacon through the link's
// TrackSignals; rejected passes and PIT faults reach the error log through its ErrorLog.
class RampLink : public QObject, public TrackSignals, public ErrorLog
{
    Q_OBJECT

public:
    static constexpr int kDevices = 5; // ramps 1..4, relay board 5
    static constexpr int kSlots = 20;
    static constexpr int kLinkTimeoutMs = 2200;
    static constexpr int kLinkTimeoutStoringMs = 10000; // while a race is being stored
    static constexpr int kRxIntervalMs = 10;
    static constexpr int kReadChunk = 256;
    // A ramp whose clock (in every reply's header) is further than this from the PC's has an
    // unset clock: after power-up a ramp counts from 2000-01-01. A pass stamped this far off by a
    // set clock is a fault.
    static constexpr qint64 kMaxRampClockOffsetMs = 24LL * 3600 * 1000;
    // While a ramp's clock stays unset, its stamps are re-based by one offset taken at the first
    // reply that showed it. An offset that moves further than this means that the ramp's clock
    // jumped (it restarted again), and the offset is taken anew.
    static constexpr qint64 kUnsetClockJumpMs = 10000;

    // The configuration, link state and settings are owned by the application and read at the
    // moment of use. After loading, only applyHardware() changes the configuration.
    RampLink(HardwareConfig &hardware, LinkState &state, const LinkSettingsSource &settings,
        LinkTimer::Mode mode = LinkTimer::Mode::Live, QObject *parent = nullptr);
    ~RampLink() override;

    // In live mode an adapter that tells when bytes arrive is read then; otherwise TimerRx
    // looks every 10 ms.
    void setAdapter(std::unique_ptr<SerialAdapter> adapter);
    SerialAdapter *adapter() const { return m_adapter.get(); }
    bool readsOnArrival() const { return m_readsOnArrival; }

    // Told about every reply's events; without one every valid ramp reply counts.
    void setReplyBatchSink(ReplyBatchSink *sink) { m_batchSink = sink; }
    // The read counts kept from the last run, before polling starts.
    void restoreReplyCounts(const std::array<int, 4> &counts);

    // Start of polling when the service panel is created: TimerTx enabled, first open after 200 ms.
    void startAdapterTimers();
    // The main window closes: the transmit timer stops; the adapter is left as it is.
    void stopTransmit();

    // Timer handlers.
    void timerOpenTimer();
    // Reads what has arrived (at most one chunk) and hands it to the parser.
    void timerRxTimer();
    // The adapter has bytes: everything waiting is read.
    void dataArrived();
    // One transmit slot. An inactive slot lasts TX_interval; the inactive slots right after it
    // are waited out in the same wait (its firing first steps over them), so that a line with
    // few devices does not wake the program for each empty slot.
    void timerTxTimer();
    void timerOutCommTimer(int device); // 1..4 ramps, 5 relay board
    void beaconTimerExpired();
    // Manual mode: fires every timer that is due at Clock::monotonicMs(), earliest first.
    void runDueTimers();

    // One received byte, in arrival order.
    void processByte(quint8 byte);

    // Every active ramp gets a clock-set request in its next slot.
    void requestTimeSync();
    // The last step of a race's end: synchronises the ramp clocks when Ch_RAutoSync is set.
    void timeSyncAfterRace() override;

    // TrackSignals
    void setSemaphore(bool on) override;
    void setRaceFlag(bool running) override;
    // RTS for the race engine: raised at race start when RTSuse is set, otherwise and at race end cleared.
    void setRaceRts(bool raceStarting) override;
    // While a race is being stored the link time-outs are lengthened.
    void setStoring(bool storing) override;

    // Beacon. Seconds the beacon runs after a race with the given cool-down.
    static int beaconDurationSeconds(int majakTimeSeconds, int coolDownSeconds);
    // Starts the beacon after a race when the relay board has ProMajak and no beacon run is in
    // progress; returns whether it started. The race engine decides beforehand whether it is suppressed.
    bool startBeaconAfterRace(int coolDownSeconds) override;
    // The service panel's test: runs for ED_MajakTime seconds.
    void startBeaconTest();
    void stopBeacon() override;
    bool beaconRunning() const { return m_tMajak->isEnabled(); }

    // Link time-outs of all five devices: 2200 ms normally, longer while a race is being stored.
    void setLinkTimeoutInterval(int ms);
    int linkTimeoutInterval() const { return m_linkTimeoutMs; }

    // Service operations.
    void restartUsbDevice();
    // The service commands below never show anything: a refusal comes back in *refusal, and the
    // window that gave the command shows it.
    // "Synchronizovat čas v rampách.": refused while a race runs, otherwise requestTimeSync.
    bool synchronizeClocks(UserMessage *refusal = nullptr);
    // A manual pass of kart over ramp (1..4) at the present time, handed on like a received one.
    // Refused when the ramp is not active.
    bool simulatePass(int ramp, int kart, UserMessage *refusal = nullptr);
    // "Detekovat": returns true and the description of the first adapter when one was found;
    // otherwise *refusal says why.
    bool detectAdapter(QString *description, UserMessage *refusal = nullptr);

    bool portOpen() const { return m_portOpen; }
    // What the operator should do so that the adapter opens (missing rights to the device, say);
    // empty while it opens or when the status code says it all.
    const QString &openProblem() const { return m_openProblem; }
    int slotCounter() const { return m_slotCounter; }
    // What the ramp's passes are used for, "Pro: ( Start Časy )".
    QString rolesText(int ramp) const;
    const RampStatus &rampStatus(int ramp) const { return m_ramps[ramp - 1]; }
    const RelayStatus &relayStatus() const { return m_relay; }
    const std::array<RampStatus, 4> &rampStatuses() const { return m_ramps; }
    std::array<LinkStatusPanels::Panel, LinkStatusPanels::kCount> statusPanels() const;

    ServiceLog &passesLog() { return m_passesLog; }
    ServiceLog &errorLog() { return m_errorLog; }
    // A line of the error log (also written while the log is switched off).
    void logError(const QString &line) override;

    LinkTimer &timerOpen() { return *m_timerOpen; }
    LinkTimer &timerRx() { return *m_timerRx; }
    LinkTimer &timerTx() { return *m_timerTx; }
    LinkTimer &timerOutComm(int device) { return *m_timerOutComm[device - 1]; }
    LinkTimer &timerMajak() { return *m_tMajak; }

    const HardwareConfig &hardware() const { return m_hardware; }
    // OK/Použít of the hardware page: the edited inventory takes effect, from the next slot of the
    // polling cycle. Numbers, addresses and the loaded flags are kept as hw.ini gave them (they
    // are changed in the file only), descriptions are cut to their length. Returns whether the
    // inventory changed; the status bar is redrawn when it did.
    bool applyHardware(const HardwareConfig &edited);
    LinkState &linkState() { return m_state; }
    const LinkState &linkState() const { return m_state; }

Q_SIGNALS:
    // One kart pass or one relay report with an active input; delivered synchronously, once per event.
    void passReceived(const TPrujezd &pass);
    // Emitted just before passReceived, with where the event came from (the passing journal).
    void passDecoded(const TPrujezd &pass, const PassOrigin &origin);
    // Link or adapter state changed: the status bar panels must be drawn again.
    void statusBarChanged();
    // A line was added to one of the logs.
    void logChanged();
    // A valid reply of any device arrived.
    void replyArrived();
    // The adapter could not be opened for a reason the operator can remove (the text says how).
    // Told once when the reason appears, not at every retry.
    void openProblemFound(const QString &text);

private:
    // Inactive slots in a row from slot on (at most all the other slots of the cycle).
    int inactiveSlotsFrom(int slot) const;
    void onValidReply();
    void processReadReply();
    void processRampReply(int ramp);
    // Follows the ramp's clock from a reply's header taken at the PC's time now.
    void followRampClock(int ramp, lapora::DateTimeMs header, lapora::DateTimeMs now);
    // The PC's time of a pass stamped by the ramp; nothing for a stamp that fits none of its clocks.
    std::optional<lapora::DateTimeMs> passTime(int ramp, lapora::DateTimeMs stamp, lapora::DateTimeMs now) const;
    void processRelayReply();
    void linkAlive(int device);
    void rxFailed(FtStatus status);
    // Reads one chunk; false when nothing was waiting or the read failed.
    bool readChunk();
    void logException(const char *handler, const QString &message);
    void refreshStatusBar();

    HardwareConfig &m_hardware;
    LinkState &m_state;
    const LinkSettingsSource &m_settings;
    std::unique_ptr<SerialAdapter> m_adapter;
    LinkTimer::Mode m_mode;
    bool m_readsOnArrival = false;
    ReplyBatchSink *m_batchSink = nullptr;

    FrameParser m_parser;
    bool m_portOpen = false;
    QString m_openProblem;
    int m_slotCounter = 0;
    // Inactive slots that the running wait of TimerTx covers; they are passed over when it fires.
    int m_mergedSlots = 0;
    int m_linkTimeoutMs = kLinkTimeoutMs;

    std::array<RampStatus, 4> m_ramps;
    // The PC's time minus a ramp's unset clock. It stays known after the clock is set: passes the
    // ramp stamped just before the set may come in the next reply.
    struct UnsetClock {
        bool known = false;
        lapora::Ms offset = 0;
    };
    std::array<UnsetClock, 4> m_unsetClocks;
    RelayStatus m_relay;
    ServiceLog m_passesLog;
    ServiceLog m_errorLog;

    LinkTimer *m_timerOpen;
    LinkTimer *m_timerRx;
    LinkTimer *m_timerTx;
    std::array<LinkTimer *, kDevices> m_timerOutComm;
    LinkTimer *m_tMajak;
    quint32 m_shownKey = 0;
    bool m_statusShown = false;
};
