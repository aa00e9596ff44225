#pragma once

#include "race/raceoutputs.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <functional>

// The race as the live results page reads it, as the race engine feeds it: the output LiveWeb,
// which the race refreshes wherever it refreshes TCP server 2 (RefreshTables); several refreshes
// in one turn of the event loop become one push. Each push is the race's JSON with "seq" one
// higher than the last, so a client that missed one knows to fetch "/api/race" again. Where the JSON goes (the web
// process, a server in a test) is the business of whoever listens to changed().
class LiveRaceFeed : public QObject, public RaceOutputs
{
    Q_OBJECT

public:
    // snapshot: the race as JSON without "seq".
    explicit LiveRaceFeed(std::function<QJsonObject()> snapshot, QObject *parent = nullptr);

    // Pushes are made only while the feed is active (a server takes them).
    void setActive(bool active);
    bool isActive() const { return m_active; }

    qint64 seq() const { return m_seq; }
    // The JSON as pushed last ("seq" included).
    QByteArray currentJson() const { return m_json; }

    // Takes the race now and pushes it (seq + 1).
    void pushNow();

    bool isOn(Output o) const override;
    void refresh(Output o, bool raceRunning) override;

Q_SIGNALS:
    void changed(const QByteArray &json);
    void pushed(qint64 seq);

private:
    void takeSnapshot();

    std::function<QJsonObject()> m_snapshot;
    bool m_active = false;
    qint64 m_seq = 0;
    QByteArray m_json;
    QTimer m_pushTimer;
};
