/*
 * Connects the race engine to a TcpServerChannel through an RMonitorFeed: the feed decides which
 * lines to send, the channel only delivers them. refresh and sendHeartbeat push the feed's changes
 * to all clients, and welcome gives a new client the full state after the others have caught up.
 * Starting the server, or running out of clients, invalidates the feed so that its next update
 * resends everything.
 */
#include "tcp/rmonitorserver.h"

#include "common/clock.h"
#include "race/raceengine.h"
#include "settings/tracksettings.h"

#include <QTcpSocket>

RMonitorServer::RMonitorServer(const RaceEngine &engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_channel(QStringLiteral("RMonitor"))
{
    // The channel emits clientConnected only after the socket is in its client list, so welcome
    // can send to it at once.
    connect(&m_channel, &TcpServerChannel::clientConnected, this, &RMonitorServer::welcome);
}

RMonitorServer::~RMonitorServer()
{
    m_channel.stop();
}

bool RMonitorServer::start(quint16 port, const ServerLimits &limits)
{
    m_channel.setLimits(limits);
    // A fresh listen starts from nothing sent, so the first update is the full state.
    m_feed.invalidate();
    return m_channel.start(port);
}

void RMonitorServer::stop()
{
    m_channel.stop();
}

QString RMonitorServer::trackName() const
{
    const QString &raceTrack = m_engine.state().TrackName;
    // The race's own track name wins; the track settings are used only when the race has none and
    // a track was set.
    if (!raceTrack.isEmpty() || !m_track)
        return raceTrack;
    return m_track->nazev;
}

void RMonitorServer::sendChanges()
{
    if (m_channel.clientCount() == 0) {
        // Nobody to tell: the next client gets the full state anyway.
        m_feed.invalidate();
        return;
    }
    // update() also records what it returns as sent, so these bytes must reach the clients or the
    // feed and the boards drift apart.
    const QByteArray changes = m_feed.update(m_engine.state(), m_engine.data(), trackName(), Clock::now());
    if (!changes.isEmpty())
        m_channel.sendToAll(changes);
}

void RMonitorServer::welcome(QTcpSocket *socket)
{
    // The clients already there catch up first, so that everyone knows the same race from here on.
    const QByteArray changes = m_feed.update(m_engine.state(), m_engine.data(), trackName(), Clock::now());
    // The new socket is skipped here because the full state below already covers what these
    // changes carry.
    if (!changes.isEmpty()) {
        const QList<TcpServerChannel::Client> clients = m_channel.clients();
        for (const TcpServerChannel::Client &c : clients)
            if (c.socket && c.socket != socket)
                m_channel.send(c.socket, changes);
    }
    // fullState is taken after update, so the newcomer starts from the same point the other
    // clients were just brought to.
    m_channel.send(socket, m_feed.fullState(m_engine.state(), m_engine.data(), trackName(), Clock::now()));
}

void RMonitorServer::refresh()
{
    if (isActive())
        sendChanges();
}

void RMonitorServer::sendHeartbeat()
{
    if (!isActive() || m_channel.clientCount() == 0)
        return;
    // Changes go out before $F, so a heartbeat never runs ahead of the positions the boards show.
    sendChanges();
    // Empty while no race exists, in which case nothing is sent.
    const QByteArray beat = RMonitorFeed::heartbeat(m_engine.state(), m_engine.data(), Clock::now());
    if (!beat.isEmpty())
        m_channel.sendToAll(beat);
}
