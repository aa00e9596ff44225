#pragma once

#include <QtGlobal>

// What one client may hold of a server that strangers can reach: the number of connections, how
// long a connection may stay idle, how much unsent data and how many unanswered requests it may
// have queued. The web server adds caps on the size of a request (HttpRequestParser::Limits).
struct ServerLimits {
    static constexpr qint64 kDefaultSendCap = 1024 * 1024;

    int maxConnections = 100;
    qint64 idleTimeoutMs = 300 * 1000;
    qint64 sendCap = kDefaultSendCap;
    // Requests answered while the answers before them are still unsent; beyond it the server stops
    // reading that connection until the client takes what it was sent.
    int maxUnanswered = 4;
};
