#pragma once

#include "central/centralstate.h"
#include "settings/centralarchivesettings.h"

#include <QObject>
#include <QThread>

class CentralWorker;

// Sends the stored races of the local archive to the central PostgreSQL. The outbox lives in the
// local archive (written in the same transaction as every stored race and every later change of
// one); this object owns a worker thread with its own database connections that empties it in
// order, one race per transaction on the server. Nothing here ever blocks the caller: every call
// queues work for the thread and every answer comes back as a signal on the caller's thread.
class CentralUploader : public QObject
{
    Q_OBJECT
public:
    // archiveFolder: the folder of the local archive (data2/).
    explicit CentralUploader(const QString &archiveFolder, QObject *parent = nullptr);
    ~CentralUploader() override;

    // Applies the settings: switched on with a connection string, the thread connects and
    // sends; switched off, it disconnects and the races wait in the outbox.
    void configure(const CentralArchiveSettings &settings);
    // New rows in the outbox: send them now rather than at the next look.
    void wake();
    // Tries the connection string once (without sending anything) and answers with
    // connectionTested: the server's version and the schema's, or the reason.
    void testConnection(const QString &conninfo);
    // Puts every race of the local archive into the outbox (each with its current revision)
    // and sends them; wholeArchiveQueued says how many, the state's gauge shows the progress.
    void sendWholeArchive();

    // The last state the thread reported.
    CentralState state() const { return m_state; }
    // This installation's identity in the central archive (made at the first start); empty
    // until the thread has read or made it.
    QString installationId() const { return m_installationId; }

Q_SIGNALS:
    void stateChanged(const CentralState &state);
    void connectionTested(bool ok, const QString &text);
    void wholeArchiveQueued(int races);

private:
    QThread m_thread;
    CentralWorker *m_worker = nullptr; // lives in m_thread, deleted when it finishes
    CentralState m_state;
    QString m_installationId;
};
