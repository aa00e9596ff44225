/*
 * Turns the race's table refreshes into numbered JSON pushes. refresh() starts a zero-interval
 * single-shot timer, so every refresh in one turn of the event loop ends in a single pushNow().
 * pushNow() raises seq, snapshots the race, then emits changed() with the JSON and pushed() with
 * the seq. The constructor snapshots at seq 0, so currentJson() holds the race before any push.
 */
#include "web/liveracefeed.h"

#include <QJsonDocument>

LiveRaceFeed::LiveRaceFeed(std::function<QJsonObject()> snapshot, QObject *parent)
    : QObject(parent)
    , m_snapshot(std::move(snapshot))
{
    m_pushTimer.setSingleShot(true);
    m_pushTimer.setInterval(0);
    connect(&m_pushTimer, &QTimer::timeout, this, &LiveRaceFeed::pushNow);
    takeSnapshot();
}

void LiveRaceFeed::setActive(bool active)
{
    // Taken on the switch to active, so the JSON is current under the unchanged seq.
    if (active && !m_active)
        takeSnapshot(); // the race as it is now, under the same seq
    m_active = active;
    if (!active)
        m_pushTimer.stop();
}

void LiveRaceFeed::takeSnapshot()
{
    QJsonObject o = m_snapshot ? m_snapshot() : QJsonObject();
    o.insert(QStringLiteral("seq"), m_seq);
    m_json = QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void LiveRaceFeed::pushNow()
{
    m_pushTimer.stop();
    if (!m_active)
        return;
    ++m_seq;
    takeSnapshot();
    Q_EMIT changed(m_json);
    Q_EMIT pushed(m_seq);
}

bool LiveRaceFeed::isOn(Output o) const
{
    return o == Output::LiveWeb && m_active;
}

// raceRunning plays no part. A timer already pending absorbs further refreshes.
void LiveRaceFeed::refresh(Output o, bool raceRunning)
{
    (void)raceRunning;
    if (isOn(o) && !m_pushTimer.isActive())
        m_pushTimer.start();
}
