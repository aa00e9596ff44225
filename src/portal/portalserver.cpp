/*
 * Serves the results site over Qt's HTTP server, with connections accepted through a
 * PortalListener that limits clients. start() must bind the listener before any request is served.
 * handleRequest() passes each request's method and URL to PortalSite::answer() and writes the
 * response it returns with fixed security headers. It then calls the listener's answered() so the
 * next request's size is counted from zero.
 */
#include "portal/portalserver.h"

#include "portal/portalsite.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>

PortalServer::PortalServer(PortalSite &site, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_site(site)
    , m_listener(new PortalListener(this))
{
}

bool PortalServer::start(quint16 port, QString *error)
{
    if (!m_listener->listen(QHostAddress::Any, port)) {
        if (error)
            *error = m_listener->errorString();
        return false;
    }
    // Binding comes only after a successful listen, so a failed start leaves the server without a
    // listener.
    bind(m_listener);
    return true;
}

quint16 PortalServer::port() const
{
    return m_listener->serverPort();
}

bool PortalServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const bool head = request.method() == QHttpServerRequest::Method::Head;
    QByteArray method;
    // Only GET and HEAD are named; any other method reaches the site as "OTHER", and the site
    // chooses its status.
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        method = "GET";
        break;
    case QHttpServerRequest::Method::Head:
        method = "HEAD";
        break;
    default:
        method = "OTHER";
    }
    const PortalResponse response = m_site.answer(method, request.url());
    QHttpServerResponder responder = makeResponder(request, socket);
    const auto status = QHttpServerResponder::StatusCode(response.status);
    // The Content-Security-Policy permits only inline styles, data: images and forms posted to
    // this site, which is what the script-free pages use.
    const std::initializer_list<std::pair<QByteArray, QByteArray>> headers { { "Content-Type", response.contentType },
        { "Cache-Control", "no-cache" }, { "X-Content-Type-Options", "nosniff" },
        { "Content-Security-Policy",
            "default-src 'none'; style-src 'unsafe-inline'; img-src data:; form-action 'self'" } };
    // HEAD gets the same headers and the Content-Length of the body a GET would receive, but an
    // empty body.
    if (head) {
        responder.writeStatusLine(status);
        responder.writeHeaders(headers);
        responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
        responder.writeBody(QByteArray());
    } else {
        responder.write(response.body, headers, status);
    }
    // Returning true marks every request as handled, so missingHandler() is not called for it.
    m_listener->answered(socket);
    return true;
}

void PortalServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Never reached: handleRequest() answers every request.
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}
