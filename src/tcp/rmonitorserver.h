#pragma once

#include "tcp/rmonitorfeed.h"
#include "tcp/tcpserverchannel.h"

#include <QObject>

class QTcpSocket;
class RaceEngine;
struct TrackSettings;

// The RMonitor feed for scoreboards and timing apps: a TCP server whose clients get the full
// state when they connect, what changed whenever the race refreshes its outputs (a lap, a start,
// the end), and the heartbeat ($F) once a second while a race exists. What clients send is read
// and dropped. It shares the other servers' limits and slow-reader cap (TcpServerChannel): a
// client that does not read is cut, never waited for.
class RMonitorServer : public QObject
{
    Q_OBJECT

public:
    explicit RMonitorServer(const RaceEngine &engine, QObject *parent = nullptr);
    ~RMonitorServer() override;

    // The track whose name the feed sends while no race has named one.
    void setTrack(const TrackSettings *track) { m_track = track; }

    TcpServerChannel &channel() { return m_channel; }
    const TcpServerChannel &channel() const { return m_channel; }
    bool start(quint16 port, const ServerLimits &limits);
    void stop();
    bool isActive() const { return m_channel.isActive(); }

    // The race refreshed its outputs: what changed goes to every client.
    void refresh();
    // The once-a-second handler: what changed (a renamed driver), then $F to every client.
    void sendHeartbeat();

    QString trackName() const;

private:
    void welcome(QTcpSocket *socket);
    void sendChanges();

    const RaceEngine &m_engine;
    const TrackSettings *m_track = nullptr;
    TcpServerChannel m_channel;
    RMonitorFeed m_feed;
};
