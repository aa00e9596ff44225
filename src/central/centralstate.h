#pragma once

#include "common/timevalue.h"

#include <QMetaType>
#include <QString>

// Where the upload to the central archive stands, as the settings page and the status bar show
// it. Made by the uploader's thread, read on the main thread (a copy travels with each signal).
struct CentralState {
    enum class Kind {
        Off, // the upload is switched off (or has no connection string)
        Connecting, // connecting, or waiting to try again after a failure that did not come back yet
        Sent, // connected and the outbox is empty: "odesláno"
        Sending, // connected, races are on their way: "čeká N závodů"
        Failed, // the last attempt failed: `reason` says why; the races wait in the outbox
    };
    Kind kind = Kind::Off;
    int pending = 0; // races waiting in the outbox
    // While a whole archive is on its way: how many races it queued (0 otherwise), for a gauge
    // that runs from queued - pending to queued.
    int queued = 0;
    QString reason; // the server's or the network's words for the last failure
    lapora::DateTimeMs lastSentAt = 0; // when the last race arrived on the server (0: none in this run)
    int retryInSeconds = 0; // when Failed: the next attempt comes in this many seconds

    // The state in a few Czech words: "vypnuto", "odesláno", "čeká 3 závody", "nelze odeslat: ...".
    QString text() const;
    // "čeká 1 závod" / "čeká 3 závody" / "čeká 12 závodů".
    static QString waitingText(int races);

    bool operator==(const CentralState &) const = default;
};
Q_DECLARE_METATYPE(CentralState)
