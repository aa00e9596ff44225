#pragma once

#include "store/centraloutbox.h"

#include <QString>

class CentralConnection;
class RaceArchive;

// The upload itself, without a thread: takes races from the local archive's outbox and writes
// them to the central archive, one race per transaction on the server. The outbox entry is
// removed only after the server's commit; a program killed in between sends the race again and
// the server keeps one copy (a race is keyed by installation and race id, and a revision
// replaces only a lower one). The uploader's thread drives it; the tests drive it directly.
class CentralUpload
{
public:
    struct Identity {
        QString installationId;
        QString trackCode;
        QString trackName;
        QString programVersion;
    };

    CentralUpload(RaceArchive &local, CentralConnection &server, const Identity &identity);

    // Writes this installation's row (track code and name); call once after connecting.
    bool registerInstallation(QString *error = nullptr);

    enum class Result {
        Sent, // the server has the revision now
        AlreadyThere, // the server had this revision or a newer one: nothing written
        NotStored, // the race is no longer in the local archive: nothing to send
        Failed, // nothing changed on the server; the entry stays in the outbox
    };
    Result send(const CentralOutbox::Entry &entry, QString *error = nullptr);
    // Sends the outbox in order, at most `limit` races; stops at the first failure. Returns how
    // many entries left the outbox, and in *failed whether it stopped on a failure.
    int sendPending(int limit, bool *failed, QString *error = nullptr);
    // Replaces this installation's TOP 10 on the server when the local TOP 10 changed since it
    // was last sent. False on a failure (tried again next time).
    bool sendTop10IfChanged(QString *error = nullptr);

    // For the tests of a kill between the server's commit and the removal from the outbox:
    // when set, send() returns right after the commit and leaves the entry in the outbox.
    void setStopAfterServerCommit(bool stop) { m_stopAfterServerCommit = stop; }

private:
    RaceArchive &m_local;
    CentralConnection &m_server;
    Identity m_identity;
    bool m_stopAfterServerCommit = false;
};
