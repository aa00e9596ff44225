#pragma once

#include "monitors/webdatasource.h"
#include "race/raceoutputs.h"
#include "tcp/ledrecord.h"
#include "tcp/rmonitorserver.h"
#include "tcp/tcpserverchannel.h"

#include <QObject>
#include <QStringList>

class RaceEngine;
struct ProgramSettings;

// TCP server 1 (the LED sign's record) and TCP server 2 (monitor 3's web-data page) as the race
// engine sees them: the engine's refreshes of outputs TcpServer1 and TcpServer2 push to every
// client; any data a client sends is answered with the current record or page. Supervision
// runs every second from program start: it trims the logs, restarts a server that should run
// and does not, and tells the service window.
//
// The RMonitor server (section RMonitor) is the third: its feed follows the refreshes of the live
// results page (output LiveWeb), which the race makes wherever it refreshes TCP server 2, and its
// heartbeat runs with the supervision's second.
class TcpServers : public QObject, public RaceOutputs
{
    Q_OBJECT

public:
    static constexpr int kDataLogLimit1 = 1000;
    static constexpr int kDataLogLimit2 = 10000;
    static constexpr int kOtherLogLimit = 1000;

    // pageSource builds monitor 3's web-data page, which server 2 sends.
    TcpServers(const ProgramSettings &settings, const RaceEngine &engine, const WebDataSource &pageSource,
        QObject *parent = nullptr);
    ~TcpServers() override;

    TcpServerChannel &server1() { return m_server1; }
    TcpServerChannel &server2() { return m_server2; }
    const TcpServerChannel &server1() const { return m_server1; }
    const TcpServerChannel &server2() const { return m_server2; }
    RMonitorServer &rmonitor() { return m_rmonitor; }
    const RMonitorServer &rmonitor() const { return m_rmonitor; }

    // Restart the server on its configured port; false when it could not listen.
    bool startServer1();
    bool startServer2();
    void stopServer1();
    void stopServer2();
    bool startRMonitor();
    void stopRMonitor();
    // At program start: each enabled server starts; supervision begins.
    void startAtProgramStart();
    // The program settings changed (their owner's changed()): a server switched on starts on its
    // port, a server switched off stops. Everything else is read at the moment of use.
    void followSettings(const ProgramSettings &before, const ProgramSettings &now);

    // The record of that kind to every client of server 1, then into its data log.
    void pushLed(int kind);
    // Monitor 3's web-data page to every client of server 2, then its lines into the data log.
    void pushWeb();

    // The record and the page as they are sent now.
    TLedZnackaData ledRecord(int kind) const;
    QByteArray webPageBytes() const;
    static QByteArray pageBytes(const QStringList &lines);

    // The limits of both servers' clients, from the settings.
    ServerLimits limits() const;
    // Supervision (the one-second timer's handler): also closes idle clients.
    void supervise();

    // RaceOutputs
    bool isOn(Output o) const override;
    void refresh(Output o, bool raceRunning) override;

    // The first LAN address of this PC (LanAddresses::first(): the loopback only when there is no
    // other); empty when none is known.
    static QString localAddress();

Q_SIGNALS:
    // Supervision ran: the status (ON/OFF, clients) may have changed.
    void statusChanged();

private:
    void answerLed(QTcpSocket *socket);
    void answerWeb(QTcpSocket *socket);

    const ProgramSettings &m_settings;
    const RaceEngine &m_engine;
    const WebDataSource &m_pageSource;
    TcpServerChannel m_server1;
    TcpServerChannel m_server2;
    RMonitorServer m_rmonitor;
};
