#include "ramp/ramplink.h"

#include "common/clock.h"
#include "common/timetext.h"
#include "ramp/hardwareconfig.h"
#include "ramp/linkstate.h"
#include "ramp/rampframes.h"
#include "ramp/replydecoder.h"
#include "ramp/serialadapter.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcRamp, "lapora.ramp")

namespace {

constexpr int kOpenFirstMs = 200;

// The events of one reply between beginReply() and endReply(); a reply left early (the zero
// time, an exception) ends uncounted.
class ReplyScope
{
public:
    explicit ReplyScope(ReplyBatchSink *sink)
        : m_sink(sink)
    {
        if (m_sink)
            m_sink->beginReply();
    }
    ~ReplyScope()
    {
        if (m_sink && !m_ended)
            m_sink->endReply(0, 0);
    }
    ReplyScope(const ReplyScope &) = delete;
    ReplyScope &operator=(const ReplyScope &) = delete;

    // Whether the ramp may drop the batch; always without a sink.
    bool end(int ramp, int nextReplyCount)
    {
        m_ended = true;
        return !m_sink || m_sink->endReply(ramp, nextReplyCount);
    }

private:
    ReplyBatchSink *m_sink;
    bool m_ended = false;
};
constexpr int kOpenRetryMs = 1000;
constexpr int kBaud = 38400;

QString exceptionText()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

} // namespace

RampLink::RampLink(HardwareConfig &hardware, LinkState &state, const LinkSettingsSource &settings, LinkTimer::Mode mode,
    QObject *parent)
    : QObject(parent)
    , m_hardware(hardware)
    , m_state(state)
    , m_settings(settings)
    , m_mode(mode)
{
    qRegisterMetaType<TPrujezd>();
    m_errorLog.setEnabled(true);
    m_timerOpen = new LinkTimer(
        QStringLiteral("TimerOpen"), mode, [this] { timerOpenTimer(); }, this);
    m_timerRx = new LinkTimer(
        QStringLiteral("TimerRx"), mode, [this] { timerRxTimer(); }, this);
    m_timerTx = new LinkTimer(
        QStringLiteral("TimerTx"), mode,
        [this] {
            m_slotCounter = (m_slotCounter + m_mergedSlots) % kSlots;
            m_mergedSlots = 0;
            timerTxTimer();
        },
        this);
    for (int i = 0; i < kDevices; ++i) {
        const int device = i + 1;
        m_timerOutComm[i] = new LinkTimer(
            QStringLiteral("TimerOutComm%1").arg(device), mode, [this, device] { timerOutCommTimer(device); }, this);
    }
    m_tMajak = new LinkTimer(
        QStringLiteral("TMajak"), mode, [this] { beaconTimerExpired(); }, this);
    m_tMajak->setSingleShot(true);
}

RampLink::~RampLink() = default;

void RampLink::setAdapter(std::unique_ptr<SerialAdapter> adapter)
{
    m_adapter = std::move(adapter);
    // Tests in manual mode read by firing TimerRx against their clock.
    m_readsOnArrival
        = m_adapter && m_mode == LinkTimer::Mode::Live && m_adapter->setDataArrivedHandler([this] { dataArrived(); });
}

void RampLink::restoreReplyCounts(const std::array<int, 4> &counts)
{
    for (int i = 0; i < 4; ++i)
        m_state.ReplyCount[i] = quint8(counts[i]);
}

void RampLink::startAdapterTimers()
{
    m_timerTx->setEnabled(true);
    m_timerOpen->start(kOpenFirstMs);
    refreshStatusBar();
}

void RampLink::stopTransmit()
{
    m_timerTx->stop();
}

void RampLink::runDueTimers()
{
    LinkTimer *const all[] = { m_timerOpen, m_timerRx, m_timerTx, m_timerOutComm[0], m_timerOutComm[1],
        m_timerOutComm[2], m_timerOutComm[3], m_timerOutComm[4], m_tMajak };
    const qint64 now = Clock::monotonicMs();
    // Every firing moves its timer's due time forward by at least 1 ms, so this ends.
    for (;;) {
        LinkTimer *next = nullptr;
        for (LinkTimer *t : all) {
            if (t->isEnabled() && t->dueAt() <= now && (!next || t->dueAt() < next->dueAt()))
                next = t;
        }
        if (!next)
            return;
        next->fireIfDue(now);
    }
}

// --- adapter timers ----------------------------------------------------------------------------

void RampLink::timerOpenTimer()
{
    try {
        m_timerOpen->start(kOpenRetryMs);
        const FtStatus status
            = m_adapter ? m_adapter->open(m_settings.linkSettings().adapterDescription) : FtStatus::DeviceNotFound;
        if (status == FtStatus::Ok) {
            m_adapter->setRts(false);
            m_adapter->setBaudRate(kBaud);
            m_adapter->setDataCharacteristics(8, 0, 0);
            m_adapter->purge(SerialAdapter::PurgeRx);
            m_adapter->purge(SerialAdapter::PurgeTx);
            if (!m_readsOnArrival)
                m_timerRx->start(kRxIntervalMs);
            m_timerTx->start(m_settings.linkSettings().txIntervalMs);
            m_timerOpen->stop();
            m_portOpen = true;
            m_openProblem.clear();
            refreshStatusBar();
            return;
        }
        m_portOpen = false;
        refreshStatusBar();
        if (status == FtStatus::InvalidHandle)
            m_timerOpen->stop();
        const int code = int(status);
        if (m_errorLog.enabled() && code >= 1 && code <= 17)
            logError(FtStatusName::name(code, FtStatusName::Origin::Open));
        // The open is retried every second: the reason is told when it appears or changes.
        const QString problem = m_adapter ? m_adapter->lastOpenProblem() : QString();
        if (problem != m_openProblem) {
            m_openProblem = problem;
            if (!problem.isEmpty()) {
                qCWarning(lcRamp).noquote() << problem;
                Q_EMIT openProblemFound(problem);
            }
        }
    } catch (...) {
        logException("TimerOpen", exceptionText());
    }
}

void RampLink::timerRxTimer()
{
    try {
        readChunk();
    } catch (...) {
        logException("TimerRX", exceptionText());
    }
}

void RampLink::dataArrived()
{
    // Called from the event loop only: nothing that handles a reply waits for the operator, so
    // the adapter's announcement never comes again from inside it.
    try {
        // Bounded: a line that never stops talking still lets the event loop run.
        for (int chunk = 0; chunk < 64 && readChunk(); ++chunk) { }
    } catch (...) {
        logException("TimerRX", exceptionText());
    }
}

bool RampLink::readChunk()
{
    if (!m_adapter) {
        rxFailed(FtStatus::InvalidHandle);
        return false;
    }
    int waiting = 0;
    FtStatus status = m_adapter->queueStatus(&waiting);
    if (status != FtStatus::Ok) {
        rxFailed(status);
        return false;
    }
    if (waiting <= 0)
        return false;
    QByteArray bytes;
    status = m_adapter->read(&bytes, qMin(waiting, kReadChunk));
    if (status != FtStatus::Ok) {
        rxFailed(status);
        return false;
    }
    for (const char c : std::as_const(bytes))
        processByte(quint8(c));
    return !bytes.isEmpty();
}

void RampLink::rxFailed(FtStatus status)
{
    m_portOpen = false;
    const int code = int(status);
    if (m_errorLog.enabled() && code >= 1 && code <= 17)
        logError(FtStatusName::name(code, FtStatusName::Origin::Rx));
    refreshStatusBar();
    m_timerOpen->setEnabled(true);
}

void RampLink::timerTxTimer()
{
    try {
        const int device = m_slotCounter % kDevices + 1;
        m_mergedSlots = 0;
        if (m_hardware.isActive(device)) {
            m_timerTx->start(m_settings.linkSettings().maxRxIntervalMs);
            const quint8 address = quint8(m_hardware.address(device));
            QByteArray frame;
            if (device <= 4) {
                bool &sync = m_state.TimeSyncPending[device - 1];
                if (sync) {
                    sync = false;
                    frame = RampFrames::rampClockSet(address, Clock::now());
                } else {
                    frame = RampFrames::rampRead(address, m_state.ReplyCount[device - 1]);
                }
            } else if (m_slotCounter == 4) {
                frame = RampFrames::relayCommand(address, RampFrames::relayOutputs(m_hardware, m_state),
                    RampFrames::relayRaceByte(m_hardware, m_state));
            } else {
                frame = RampFrames::relayPoll(address);
            }
            // Written whether or not the adapter is open; a lost request shows as a missing reply.
            if (m_adapter)
                m_adapter->write(frame);
        } else {
            m_mergedSlots = inactiveSlotsFrom(m_slotCounter + 1);
            m_timerTx->start(m_settings.linkSettings().txIntervalMs * (1 + m_mergedSlots));
        }
        m_slotCounter = (m_slotCounter + 1) % kSlots;
    } catch (...) {
        logException("TimerTX", exceptionText());
    }
}

// --- receive -----------------------------------------------------------------------------------

void RampLink::processByte(quint8 byte)
{
    try {
        switch (m_parser.processByte(byte)) {
        case FrameParser::Result::ReadReply:
            processReadReply();
            break;
        case FrameParser::Result::WriteReply:
            onValidReply();
            break;
        case FrameParser::Result::None:
        case FrameParser::Result::BadCrc:
            break;
        }
    } catch (...) {
        // The parser has already returned to waiting for an address.
        logException("ZpracovaniByte", exceptionText());
    }
}

int RampLink::inactiveSlotsFrom(int slot) const
{
    int n = 0;
    while (n < kSlots - 1 && !m_hardware.isActive((slot + n) % kDevices + 1))
        ++n;
    return n;
}

void RampLink::onValidReply()
{
    // The next request goes TX_interval after the reply, or as many intervals later as there
    // are inactive slots before it: the wait covers them at once instead of waking for each.
    m_slotCounter = (m_slotCounter + m_mergedSlots) % kSlots;
    m_mergedSlots = inactiveSlotsFrom(m_slotCounter);
    m_timerTx->start(m_settings.linkSettings().txIntervalMs * (1 + m_mergedSlots));
    Q_EMIT replyArrived();
}

void RampLink::processReadReply()
{
    onValidReply();
    const int address = m_parser.address();
    if (address >= 1 && address <= 4)
        processRampReply(address);
    else if (address == 5)
        processRelayReply();
}

void RampLink::processRampReply(int ramp)
{
    const int n = m_parser.byteCount();
    const ReplyDecoder::RampReply reply = ReplyDecoder::decodeRamp(m_parser.data(), n);
    RampStatus &st = m_ramps[ramp - 1];
    st.replied = true;
    st.fwMajor = reply.fwMajor;
    st.fwMinor = reply.fwMinor;
    st.clockTime = lapora::fromRampTime(reply.clockSeconds, reply.clockMs);
    const lapora::DateTimeMs now = Clock::now();
    followRampClock(ramp, st.clockTime, now);
    st.voltageTenths = reply.voltageTenths;
    if (reply.status & 0x01)
        m_state.TimeSyncPending[ramp - 1] = true;
    st.statusByte = reply.status;
    for (int bit = 0; bit < 4; ++bit)
        st.flags[bit] = (reply.status >> bit) & 1;
    st.IntErr = reply.status != 0;

    const bool logPasses = m_passesLog.enabled() && m_passesLog.acceptsRamps();
    if (logPasses) {
        m_passesLog.add(QStringLiteral("Rampa=%1, prujezdu=%2").arg(ramp).arg(qMax(0, (n - 16) / 8)));
        Q_EMIT logChanged();
    }
    ReplyScope scope(m_batchSink);
    for (const ReplyDecoder::Pass &p : reply.passes) {
        if (p.isZeroTime()) {
            // The reply is not counted, so the next read asks for the same register again.
            if (logPasses) {
                logError(QStringLiteral("Rampa=%1, Přijat nulový čas!").arg(ramp));
            }
            return;
        }
        TPrujezd pass;
        pass.Rampa = quint8(ramp);
        pass.Kara = p.kara;
        pass.Accu = QString::number(unsigned(p.charge) * 10);
        const std::optional<lapora::DateTimeMs> time = passTime(ramp, p.time(), now);
        if (!time) {
            // A set clock that stamped a pass a day away from the PC's time is a fault of the
            // ramp: such a time would start races and make laps of years. The reply still
            // counts, so the ramp does not send the same stamp again.
            const QString line = QStringLiteral("Rampa=%1, kara=%2: chybný čas průjezdu %3 (o více než 24 hodin "
                                                "jinde než čas PC), průjezd se nepočítá")
                                     .arg(ramp)
                                     .arg(p.kara)
                                     .arg(lapora::TimeText::dateAndTime(p.time()));
            qCWarning(lcRamp).noquote() << line;
            logError(line);
            continue;
        }
        pass.Cas = *time;
        if (logPasses) {
            m_passesLog.add(QStringLiteral("Rampa=%1, kara=%2, accu=%3%, cas=%4")
                                .arg(ramp)
                                .arg(p.kara)
                                .arg(unsigned(p.charge) * 10)
                                .arg(lapora::TimeText::dateAndTime(pass.Cas)));
            Q_EMIT logChanged();
        }
        Q_EMIT passDecoded(pass, { now, p.time(), m_state.ReplyCount[ramp - 1], false });
        Q_EMIT passReceived(pass);
    }
    // The other register lets the ramp drop the batch: only once the batch is kept.
    const quint8 next = quint8(m_state.ReplyCount[ramp - 1] + 1);
    if (scope.end(ramp, next))
        m_state.ReplyCount[ramp - 1] = next;
    linkAlive(ramp);
}

void RampLink::followRampClock(int ramp, lapora::DateTimeMs header, lapora::DateTimeMs now)
{
    RampStatus &st = m_ramps[ramp - 1];
    UnsetClock &unset = m_unsetClocks[ramp - 1];
    if (qAbs(header - now) <= kMaxRampClockOffsetMs) {
        if (st.clockUnset) {
            const QString line = QStringLiteral("Rampa=%1: hodiny rampy jsou nastaveny").arg(ramp);
            qCInfo(lcRamp).noquote() << line;
            logError(line);
        }
        st.clockUnset = false;
        return;
    }
    // The ramp's clock is not set (it restarted). Its passes are timed by the PC: the offset is
    // the PC's time of this reply minus the ramp's time in its header, and it is kept for every
    // later reply while the clock stays unset. So the laps between passes stamped by the same
    // unset clock are exact to the millisecond, however late each reply is handled; only the
    // offset itself is late by the handling of the first reply (a few ms).
    //
    // Across the set of the clock the two stamps come from different clocks: such a lap is
    // only as exact as the time of that first reply and the moment the ramp took its new
    // time, a few ms to tens of ms on a busy line.
    const lapora::Ms offset = now - header;
    const bool jumped = st.clockUnset && qAbs(offset - unset.offset) > kUnsetClockJumpMs;
    if (!st.clockUnset || jumped) {
        unset.known = true;
        unset.offset = offset;
        const QString line = QStringLiteral("Rampa=%1: hodiny rampy nejsou nastaveny (čas rampy %2), časy průjezdů "
                                            "se počítají od času PC, hodiny rampy se nastaví")
                                 .arg(ramp)
                                 .arg(lapora::TimeText::dateAndTime(header));
        qCWarning(lcRamp).noquote() << line;
        logError(line);
    }
    st.clockUnset = true;
    m_state.TimeSyncPending[ramp - 1] = true;
}

std::optional<lapora::DateTimeMs> RampLink::passTime(int ramp, lapora::DateTimeMs stamp, lapora::DateTimeMs now) const
{
    // A stamp near the PC's time comes from a set clock, whatever the header says: passes the
    // ramp kept from before a restart.
    if (qAbs(stamp - now) <= kMaxRampClockOffsetMs)
        return stamp;
    // Stamped by the unset clock, in this reply or in one read after the clock was set.
    const UnsetClock &unset = m_unsetClocks[ramp - 1];
    if (unset.known && qAbs(stamp + unset.offset - now) <= kMaxRampClockOffsetMs)
        return stamp + unset.offset;
    return std::nullopt;
}

void RampLink::processRelayReply()
{
    const ReplyDecoder::RelayReply reply = ReplyDecoder::decodeRelay(m_parser.data(), m_parser.byteCount());
    m_relay.replied = true;
    m_relay.fwMajor = reply.fwMajor;
    m_relay.fwMinor = reply.fwMinor;
    std::array<bool, 4> inputs {};
    for (int i = 0; i < 4; ++i)
        inputs[i] = (reply.inputs >> i) & 1;

    if (m_passesLog.enabled() && m_passesLog.acceptsRelay()) {
        QString name;
        for (int i = 0; i < 4; ++i) {
            if (inputs[i])
                name = RelayStatus::inputName(i);
        }
        m_passesLog.add(QStringLiteral("Rele=5 ") + name);
        Q_EMIT logChanged();
    }
    // A relay reply carries no pass records, whatever its length: only its inputs count. The
    // board reports an input for as long as it is held, so nothing waits on being kept.
    ReplyScope scope(m_batchSink);
    if (inputs[0] || inputs[1] || inputs[2] || inputs[3]) {
        TPrujezd report;
        report.Rampa = 5;
        report.Start = inputs[0];
        report.Stop = inputs[1];
        report.StopBezTisku = inputs[2];
        report.IN4 = inputs[3];
        Q_EMIT passDecoded(report, { Clock::now(), 0, -1, false });
        Q_EMIT passReceived(report);
    }
    m_relay.inputs = inputs;
    linkAlive(5);
}

void RampLink::linkAlive(int device)
{
    m_timerOutComm[device - 1]->start(m_linkTimeoutMs);
    if (device <= 4)
        m_ramps[device - 1].connected = true;
    else
        m_relay.connected = true;
    refreshStatusBar();
}

QString RampLink::rolesText(int ramp) const
{
    QString text = QStringLiteral("Pro: ( ");
    const TRampaHW &r = m_hardware.Rampa[ramp - 1];
    if (r.Aktivni) {
        if (r.ProStart)
            text += QStringLiteral("Start ");
        if (r.ProData)
            text += QStringLiteral("Časy ");
        if (r.ProPITin)
            text += QStringLiteral("PITin ");
        if (r.ProPITout)
            text += QStringLiteral("PITout ");
    }
    return text + QStringLiteral(")");
}

// --- link time-outs and beacon -----------------------------------------------------------------

void RampLink::timerOutCommTimer(int device)
{
    try {
        if (device >= 1 && device <= 4) {
            RampStatus &st = m_ramps[device - 1];
            st = RampStatus {};
        } else if (device == 5) {
            m_relay = RelayStatus {};
        }
        refreshStatusBar();
    } catch (...) {
        logException("TimerOutComm", exceptionText());
    }
}

void RampLink::setLinkTimeoutInterval(int ms)
{
    m_linkTimeoutMs = ms;
    for (LinkTimer *t : m_timerOutComm) {
        if (t->isEnabled())
            t->start(ms);
    }
}

int RampLink::beaconDurationSeconds(int majakTimeSeconds, int coolDownSeconds)
{
    return coolDownSeconds < majakTimeSeconds ? majakTimeSeconds : coolDownSeconds + 1;
}

bool RampLink::startBeaconAfterRace(int coolDownSeconds)
{
    if (!m_hardware.Rele.ProMajak || m_tMajak->isEnabled())
        return false;
    m_state.MajakOn = true;
    m_tMajak->start(beaconDurationSeconds(m_settings.linkSettings().beaconSeconds, coolDownSeconds) * 1000);
    return true;
}

void RampLink::startBeaconTest()
{
    m_state.MajakOn = true;
    m_tMajak->start(m_settings.linkSettings().beaconSeconds * 1000);
}

void RampLink::stopBeacon()
{
    m_tMajak->stop();
    m_state.MajakOn = false;
}

void RampLink::beaconTimerExpired()
{
    m_tMajak->stop();
    m_state.MajakOn = false;
}

// --- operations --------------------------------------------------------------------------------

void RampLink::requestTimeSync()
{
    for (int i = 0; i < 4; ++i) {
        if (m_hardware.Rampa[i].Aktivni)
            m_state.TimeSyncPending[i] = true;
    }
}

void RampLink::timeSyncAfterRace()
{
    if (m_hardware.Ch_RAutoSync)
        requestTimeSync();
}

void RampLink::setSemaphore(bool on)
{
    m_state.SemaforOn = on;
}

void RampLink::setRaceFlag(bool running)
{
    m_state.RaceFlag = running;
}

void RampLink::setStoring(bool storing)
{
    setLinkTimeoutInterval(storing ? kLinkTimeoutStoringMs : kLinkTimeoutMs);
}

void RampLink::setRaceRts(bool raceStarting)
{
    const bool raise = raceStarting && m_settings.linkSettings().raceRts;
    m_state.rtsRequested = raise;
    if (m_adapter)
        m_adapter->setRts(raise);
}

void RampLink::restartUsbDevice()
{
    const FtStatus status = m_adapter ? m_adapter->close() : FtStatus::InvalidHandle;
    const QString name = FtStatusName::name(status, FtStatusName::Origin::Open);
    if (!name.isEmpty()) {
        m_passesLog.add(QStringLiteral("Restart USB Device status: ") + name);
        Q_EMIT logChanged();
    }
}

bool RampLink::synchronizeClocks(UserMessage *refusal)
{
    if (m_state.RaceFlag) {
        if (refusal)
            *refusal = { QStringLiteral("Synchronizaci momentálně nelze provést, protože běží aktivní závod."),
                QStringLiteral("Beží závod!"), Prompt::Icon::Warning };
        return false;
    }
    requestTimeSync();
    return true;
}

bool RampLink::simulatePass(int ramp, int kart, UserMessage *refusal)
{
    if (ramp < 1 || ramp > 4 || !m_hardware.Rampa[ramp - 1].Aktivni) {
        if (refusal)
            *refusal
                = { QStringLiteral("Zvolená rampa č.") + QString::number(ramp) + QStringLiteral(" není povolena !"),
                      QStringLiteral("Chybná Rampa!"), Prompt::Icon::Error };
        return false;
    }
    TPrujezd pass;
    pass.Rampa = quint8(ramp);
    pass.Kara = quint8(kart);
    pass.Accu = QStringLiteral("0");
    pass.Cas = Clock::now();
    Q_EMIT passDecoded(pass, { pass.Cas, pass.Cas, -1, true });
    Q_EMIT passReceived(pass);
    return true;
}

bool RampLink::detectAdapter(QString *description, UserMessage *refusal)
{
    if (m_portOpen) {
        if (refusal)
            *refusal = { QStringLiteral("FTDI zařízení bylo již detekováno a funguje bez komplikací"),
                QStringLiteral("FTDI OK"), Prompt::Icon::Information };
        return false;
    }
    int count = 0;
    QString found;
    const bool ok = m_adapter && m_adapter->deviceCount(&count) == FtStatus::Ok && count > 0
        && m_adapter->deviceDescription(0, &found) == FtStatus::Ok;
    if (!ok) {
        if (refusal)
            *refusal = { QStringLiteral("Nepodařilo se detekovat žádné FTDI zařízení. Zkotrolujte prosím připojení!"),
                QStringLiteral("FTDI detekce error"), Prompt::Icon::Warning };
        return false;
    }
    if (description)
        *description = found;
    return true;
}

bool RampLink::applyHardware(const HardwareConfig &edited)
{
    HardwareConfig next = edited;
    for (int i = 0; i < HardwareConfig::kRamps; ++i) {
        TRampaHW &r = next.Rampa[i];
        const TRampaHW &was = m_hardware.Rampa[i];
        r.PoradoveCislo = was.PoradoveCislo;
        r.Definovano = was.Definovano;
        r.Adresa = was.Adresa;
        r.Popis = r.Popis.left(HardwareConfig::kMaxPopis);
    }
    next.Rele.PoradoveCislo = m_hardware.Rele.PoradoveCislo;
    next.Rele.Definovano = m_hardware.Rele.Definovano;
    next.Rele.Adresa = m_hardware.Rele.Adresa;
    next.Rele.ProFunkce3 = m_hardware.Rele.ProFunkce3;
    next.Rele.ProFunkce4 = m_hardware.Rele.ProFunkce4;
    next.Rele.Popis = next.Rele.Popis.left(HardwareConfig::kMaxPopis);
    // Nothing is sent to the information panel: it stays inactive.
    next.InfoPanel.PoradoveCislo = m_hardware.InfoPanel.PoradoveCislo;
    next.InfoPanel.Definovano = m_hardware.InfoPanel.Definovano;
    next.InfoPanel.Adresa = m_hardware.InfoPanel.Adresa;
    next.InfoPanel.Aktivni = m_hardware.InfoPanel.Aktivni;
    next.InfoPanel.Popis = next.InfoPanel.Popis.left(HardwareConfig::kMaxPopis);

    if (next == m_hardware)
        return false;
    m_hardware = next;
    // Panel widths follow Aktivni.
    refreshStatusBar();
    return true;
}

std::array<LinkStatusPanels::Panel, LinkStatusPanels::kCount> RampLink::statusPanels() const
{
    return LinkStatusPanels::compute(m_portOpen, m_hardware, m_ramps, m_relay);
}

void RampLink::refreshStatusBar()
{
    // Every valid reply comes here (about fourteen a second); the panels are drawn again only
    // when what they show changed.
    const quint32 key = LinkStatusPanels::stateKey(m_portOpen, m_hardware, m_ramps, m_relay);
    if (m_statusShown && key == m_shownKey)
        return;
    m_shownKey = key;
    m_statusShown = true;
    Q_EMIT statusBarChanged();
}

void RampLink::logError(const QString &line)
{
    m_errorLog.add(line);
    Q_EMIT logChanged();
}

void RampLink::logException(const char *handler, const QString &message)
{
    // Written even when the error log is switched off.
    logError(QStringLiteral("exception ") + QLatin1String(handler) + QStringLiteral(": ") + message);
}
