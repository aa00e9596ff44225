/*
 * Owns server 1 (the LED record), server 2 (the web-data page) and the RMonitor server, and ties
 * them to the race engine and the program settings. Each start reads its port and the client
 * limits from the settings at that moment. answerLed and answerWeb reply to one client's request,
 * while pushLed and pushWeb, reached through refresh, send the same bytes to every client.
 * supervise runs on each SecondTick once startAtProgramStart has connected it: it trims the logs,
 * checks the connections, restarts servers that should run, sends the RMonitor heartbeat and emits
 * statusChanged.
 */
#include "tcp/tcpservers.h"

#include "common/clock.h"
#include "common/lanaddresses.h"
#include "common/secondtick.h"
#include "monitors/htmlpages.h"
#include "race/raceengine.h"
#include "settings/programsettings.h"

#include <QTcpSocket>

TcpServers::TcpServers(
    const ProgramSettings &settings, const RaceEngine &engine, const WebDataSource &pageSource, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_engine(engine)
    , m_pageSource(pageSource)
    , m_server1(QStringLiteral("TCP Server pro LED značku"))
    , m_server2(QStringLiteral("TCP Server 2 pro  WEB DATA"))
    , m_rmonitor(engine)
{
    // A client's request arrives through its channel's requestReceived: server 1 answers with the
    // LED record of kind Answer, server 2 with the web-data page.
    connect(&m_server1, &TcpServerChannel::requestReceived, this, &TcpServers::answerLed);
    connect(&m_server2, &TcpServerChannel::requestReceived, this, &TcpServers::answerWeb);
}

TcpServers::~TcpServers()
{
    m_server1.stop();
    m_server2.stop();
    m_rmonitor.stop();
}

ServerLimits TcpServers::limits() const
{
    ServerLimits l;
    l.maxConnections = m_settings.ed_tcp_max_clients;
    // Seconds and kilobytes from the settings become milliseconds and bytes. Widening to qint64
    // before multiplying keeps the product out of int range: 3600 s gives 3600000 ms, and 512 KB
    // gives 524288 bytes.
    l.idleTimeoutMs = qint64(m_settings.ed_tcp_idle_s) * 1000;
    l.maxUnanswered = m_settings.ed_tcp_max_unanswered;
    l.sendCap = qint64(m_settings.ed_tcp_send_cap_kb) * 1024;
    return l;
}

bool TcpServers::startServer1()
{
    // The limits are read afresh at each start, so a changed limit reaches a running server only
    // when it is started again.
    m_server1.setLimits(limits());
    return m_server1.start(quint16(m_settings.ed_tcp_port));
}

bool TcpServers::startServer2()
{
    m_server2.setLimits(limits());
    return m_server2.start(quint16(m_settings.ed_tcp_port2));
}

void TcpServers::stopServer1()
{
    m_server1.stop();
}

void TcpServers::stopServer2()
{
    m_server2.stop();
}

bool TcpServers::startRMonitor()
{
    // RMonitor takes its limits with start instead of through a setter, but they are the same
    // values that servers 1 and 2 get.
    return m_rmonitor.start(quint16(m_settings.ed_rmonitor_port), limits());
}

void TcpServers::stopRMonitor()
{
    m_rmonitor.stop();
}

void TcpServers::startAtProgramStart()
{
    if (m_settings.ch_tcp_server)
        startServer1();
    if (m_settings.ch_tcp_server2)
        startServer2();
    if (m_settings.ch_rmonitor)
        startRMonitor();
    // Supervision once a second.
    connect(&SecondTick::shared(), &SecondTick::tick, this, &TcpServers::supervise, Qt::UniqueConnection);
    // Emitted once here so views show the first ON/OFF state without waiting for the first tick.
    Q_EMIT statusChanged();
}

void TcpServers::followSettings(const ProgramSettings &before, const ProgramSettings &now)
{
    // Only a change of the on/off switch acts here. A new port for server 1 or 2 is used at its
    // next start or restart.
    if (before.ch_tcp_server != now.ch_tcp_server) {
        if (now.ch_tcp_server)
            startServer1();
        else
            stopServer1();
    }
    if (before.ch_tcp_server2 != now.ch_tcp_server2) {
        if (now.ch_tcp_server2)
            startServer2();
        else
            stopServer2();
    }
    // A changed RMonitor port restarts the server even when its switch stays on, because
    // startRMonitor is called again with the new port.
    if (before.ch_rmonitor != now.ch_rmonitor || before.ed_rmonitor_port != now.ed_rmonitor_port) {
        if (now.ch_rmonitor)
            startRMonitor();
        else
            stopRMonitor();
    }
}

TLedZnackaData TcpServers::ledRecord(int kind) const
{
    // The kinds Running and Stopped take the flag from the caller; only Answer reads it from the
    // engine's state.
    bool running = kind == TLedZnackaData::Running;
    // The answer tells the sign whether a race is in progress: it is until its final end, the
    // cool-down included, and the sign then shows the time to (or past) the planned end.
    if (kind == TLedZnackaData::Answer)
        running = m_engine.state().RaceRunning;
    // Clock::now() is read at each build, so every send carries the current time.
    return TLedZnackaData::build(m_engine.state(), m_engine.data(), running, m_settings.ed_tcp_parametr1,
        m_settings.ed_tcp_parametr2, Clock::now());
}

QByteArray TcpServers::webPageBytes() const
{
    return pageBytes(m_pageSource.webDataLines());
}

QByteArray TcpServers::pageBytes(const QStringList &lines)
{
    // UTF-8, the charset the page declares; every line ends with CR LF.
    return HtmlPages::utf8Lines(lines, true);
}

void TcpServers::pushLed(int kind)
{
    const TLedZnackaData record = ledRecord(kind);
    // The record is encoded once, so every client gets the same bytes; its log lines follow the
    // send.
    m_server1.sendToAll(record.encode());
    m_server1.appendDataLog(record.logLines());
}

void TcpServers::pushWeb()
{
    const QStringList lines = m_pageSource.webDataLines();
    m_server2.sendToAll(pageBytes(lines));
    m_server2.appendDataLog(lines);
}

void TcpServers::answerLed(QTcpSocket *socket)
{
    const TLedZnackaData record = ledRecord(TLedZnackaData::Answer);
    m_server1.answer(socket, record.encode());
    m_server1.appendDataLog(record.logLines());
}

void TcpServers::answerWeb(QTcpSocket *socket)
{
    const QStringList lines = m_pageSource.webDataLines();
    m_server2.answer(socket, pageBytes(lines));
    m_server2.appendDataLog(lines);
}

void TcpServers::supervise()
{
    // Server 2's data log keeps 10000 lines; every other log keeps 1000.
    m_server1.trimLogs(kDataLogLimit1, kOtherLogLimit);
    m_server2.trimLogs(kDataLogLimit2, kOtherLogLimit);
    m_rmonitor.channel().trimLogs(kDataLogLimit1, kOtherLogLimit);
    m_server1.checkConnections();
    m_server2.checkConnections();
    m_rmonitor.channel().checkConnections();
    // Servers 1 and 2 come back only when their auto-reactivate switch is also on. RMonitor has no
    // such switch.
    if (m_settings.ch_tcp_server && m_settings.ch_auto_tcp_reactivate && !m_server1.isActive())
        startServer1();
    if (m_settings.ch_tcp_server2 && m_settings.ch_auto_tcp_reactivate2 && !m_server2.isActive())
        startServer2();
    // A board waits for its feed: the server comes back as soon as its port is free again.
    if (m_settings.ch_rmonitor && !m_rmonitor.isActive())
        startRMonitor();
    m_rmonitor.sendHeartbeat();
    Q_EMIT statusChanged();
}

bool TcpServers::isOn(Output o) const
{
    switch (o) {
    case Output::TcpServer1:
        // Both the setting and a listening server are needed, so a server that failed to listen
        // counts as off and refresh skips it.
        return m_settings.ch_tcp_server && m_server1.isActive();
    case Output::TcpServer2:
        return m_settings.ch_tcp_server2 && m_server2.isActive();
    case Output::LiveWeb:
        return m_settings.ch_rmonitor && m_rmonitor.isActive();
    default:
        return false;
    }
}

void TcpServers::refresh(Output o, bool raceRunning)
{
    // The hub hands every output's refresh to every display; only this one's servers matter.
    if (!isOn(o))
        return;
    // raceRunning picks Running or Stopped. The kind Answer is used only for client requests and
    // for the status window's manual send.
    if (o == Output::TcpServer1)
        pushLed(raceRunning ? TLedZnackaData::Running : TLedZnackaData::Stopped);
    else if (o == Output::TcpServer2)
        pushWeb();
    else if (o == Output::LiveWeb)
        m_rmonitor.refresh();
}

QString TcpServers::localAddress()
{
    return lapora::LanAddresses::first();
}
