#pragma once

#include "portal/portallistener.h"

#include <QAbstractHttpServer>

class PortalSite;

// The results site over HTTP: Qt's HTTP server on a PortalListener (the connection limits), each
// request answered by the PortalSite. HEAD gets the headers of GET.
class PortalServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    explicit PortalServer(PortalSite &site, QObject *parent = nullptr);

    void setLimits(const PortalListener::Limits &limits) { m_listener->setLimits(limits); }
    // Listens on the port of every address (0: a free port); false with the reason.
    bool start(quint16 port, QString *error);
    quint16 port() const;
    PortalListener *listener() const { return m_listener; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    PortalSite &m_site;
    PortalListener *m_listener;
};
