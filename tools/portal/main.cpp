// lapora-portal: the results site for customers, read from the central archive. It runs beside
// the archive's PostgreSQL (or anywhere that reaches it), connects with a role that may only read
// and serves pages and JSON over HTTP; see the README's "Results site" section.

#include "common/filebudget.h"
#include "lapora_version.h"
#include "portal/portalserver.h"
#include "portal/portalsite.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>

int main(int argc, char *argv[])
{
    // With SIGPIPE ignored, a write to a closed client connection fails with an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lapora-portal"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LAPORA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lapora results site on the central archive"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption conninfo(QStringLiteral("conninfo"),
        QStringLiteral("The archive's PostgreSQL as a libpq connection string (keywords, URI or service=NAME); "
                       "the password comes from ~/.pgpass or the service file."),
        QStringLiteral("CONNINFO"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("The HTTP port (0: any free one)."),
        QStringLiteral("N"), QStringLiteral("8090"));
    const QCommandLineOption maxClients(QStringLiteral("max-clients"), QStringLiteral("Connections at most."),
        QStringLiteral("N"), QStringLiteral("500"));
    const QCommandLineOption idle(QStringLiteral("idle-s"), QStringLiteral("Seconds an idle connection stays open."),
        QStringLiteral("N"), QStringLiteral("60"));
    const QCommandLineOption maxRequest(QStringLiteral("max-request"),
        QStringLiteral("Bytes of one request at most (request line and headers)."), QStringLiteral("N"),
        QStringLiteral("40960"));
    parser.addOptions({ conninfo, port, maxClients, idle, maxRequest });
    parser.process(app);

    QTextStream err(stderr);
    // Checks that an option is a number within inclusive bounds and names the option's first name
    // when it is not; the parsed value is stored even when it is out of range.
    auto number = [&](const QCommandLineOption &option, int low, int high, int *value) {
        bool ok = false;
        *value = parser.value(option).toInt(&ok);
        if (ok && *value >= low && *value <= high)
            return true;
        err << "lapora-portal: --" << option.names().first() << " must be a number from " << low << " to " << high
            << "\n";
        return false;
    };
    int portNumber = 0;
    PortalListener::Limits limits;
    int idleS = 0;
    int requestBytes = 0;
    // A conninfo of only spaces counts as missing.
    if (!parser.isSet(conninfo) || parser.value(conninfo).trimmed().isEmpty()) {
        err << "lapora-portal: --conninfo is required (see --help)\n";
        return 2;
    }
    // The checks stop at the first bad option, which alone is reported.
    if (!number(port, 0, 65535, &portNumber) || !number(maxClients, 1, 20000, &limits.maxConnections)
        || !number(idle, 5, 3600, &idleS) || !number(maxRequest, 1024, 1048576, &requestBytes))
        return 2;
    limits.idleTimeoutMs = qint64(idleS) * 1000;
    limits.maxRequestBytes = requestBytes;
    // One descriptor per connection plus the shared reserve and 64 more; the default of 500 gives
    // 500 + kReserve + 64.
    FileBudget::setOpenFileLimit(qint64(limits.maxConnections) + FileBudget::kReserve + 64);

    PortalSite site(parser.value(conninfo));
    QString error;
    // A server that is away now is tried again at each request; the site answers 503 until then.
    if (!site.open(&error))
        err << "lapora-portal: the archive does not answer yet: " << error << "\n";
    PortalServer server(site);
    server.setLimits(limits);
    if (!server.start(quint16(portNumber), &error)) {
        err << "lapora-portal: cannot listen on port " << portNumber << ": " << error << "\n";
        return 2;
    }
    // Prints the port actually bound, which is the one picked when --port is 0; endl flushes, so a
    // reader waiting on the pipe sees it at once.
    QTextStream(stdout) << "listening " << server.port() << Qt::endl;
    return app.exec();
}
