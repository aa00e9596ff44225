#pragma once

#include "central/centralstate.h"
#include "central/centralupload.h"
#include "settings/centralarchivesettings.h"

#include <QObject>
#include <QTimer>

#include <memory>

class CentralConnection;
class RaceArchive;

// The uploader's thread: owns its own connection to the local archive and to the server, and
// does all the waiting on the network. Every public slot is called through a queued connection
// from the main thread; every answer goes back as a signal.
class CentralWorker : public QObject
{
    Q_OBJECT
public:
    explicit CentralWorker(const QString &archiveFolder);
    ~CentralWorker() override;

    // Races sent per turn of the thread's event loop: a new setting or a stop waits at most
    // for that many races.
    static constexpr int kBatch = 20;
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLongestRetryMs = 60000;
    static constexpr int kPollMs = 5000;
    static constexpr int kTop10EveryMs = 30000;

public Q_SLOTS:
    void configure(const CentralArchiveSettings &settings);
    void wake();
    void testConnection(const QString &conninfo);
    void sendWholeArchive();
    // One turn of work: connect when needed, send a batch, schedule the next turn.
    void run();

Q_SIGNALS:
    void stateChanged(const CentralState &state);
    void connectionTested(bool ok, const QString &text);
    void wholeArchiveQueued(int races);
    void identityKnown(const QString &installationId);

private:
    bool ensureLocal(QString *error);
    bool ensureServer(QString *error);
    void disconnectServer();
    void fail(const QString &reason);
    void publish();
    void poll();
    int pendingCount();

    QString m_folder;
    CentralArchiveSettings m_settings;
    std::unique_ptr<RaceArchive> m_local;
    std::unique_ptr<CentralConnection> m_server;
    std::unique_ptr<CentralUpload> m_upload;
    QString m_installationId;
    CentralState m_state;
    QTimer m_runTimer; // the next turn (at once, or after a failure's back-off)
    QTimer m_pollTimer; // looks for new races now and then, in case a wake was missed
    int m_retryMs = kFirstRetryMs;
    bool m_waitingToRetry = false;
    qint64 m_lastTop10Check = 0; // ms since epoch
};
