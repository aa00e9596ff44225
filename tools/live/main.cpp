// lapora-live: the live results web server for spectators' phones, in a process of its own. The
// console starts it, hands it the race as JSON on standard input and reads its status lines on
// standard output (see LiveWebProcess); whatever web clients do stays in this process.

#include "consolelink.h"

#include "common/filebudget.h"
#include "lapora_version.h"
#include "settings/webserversettings.h"
#include "web/livewebserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <csignal>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

// What one client may hold of the server, from the settings the console passed.
ServerLimits serverLimits(const WebServerSettings &s)
{
    ServerLimits l;
    l.maxConnections = s.ed_web_max_clients;
    l.idleTimeoutMs = qint64(s.ed_web_idle_s) * 1000;
    l.maxUnanswered = s.ed_web_max_unanswered;
    l.sendCap = qint64(s.ed_web_send_cap_kb) * 1024;
    return l;
}

HttpRequestParser::Limits requestLimits(const WebServerSettings &s)
{
    HttpRequestParser::Limits l;
    l.maxRequestLine = s.ed_web_max_request_line;
    l.maxHeaderBytes = s.ed_web_max_headers;
    l.maxBody = s.ed_web_max_body;
    return l;
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef Q_OS_LINUX
    // Never outlive the console.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lapora-live"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LAPORA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lapora live results web server (started by the console)"));
    parser.addHelpOption();
    parser.addVersionOption();
    WebServerSettings s;
    struct Option {
        const char *name;
        int *value;
    };
    const Option options[]
        = { { "port", &s.ed_web_port }, { "max-clients", &s.ed_web_max_clients }, { "idle-s", &s.ed_web_idle_s },
              { "max-request-line", &s.ed_web_max_request_line }, { "max-headers", &s.ed_web_max_headers },
              { "max-body", &s.ed_web_max_body }, { "max-unanswered", &s.ed_web_max_unanswered },
              { "send-cap-kb", &s.ed_web_send_cap_kb }, { "max-memory-mb", &s.ed_web_max_memory_mb } };
    for (const Option &o : options)
        parser.addOption(QCommandLineOption(
            QString::fromLatin1(o.name), QString::fromLatin1(o.name), QStringLiteral("N"), QString::number(*o.value)));
    parser.process(app);
    for (const Option &o : options) {
        bool ok = false;
        const int v = parser.value(QString::fromLatin1(o.name)).toInt(&ok);
        if (ok && v >= 0)
            *o.value = v;
    }

    // The process's own limits: its descriptors cover its connections and a reserve, its memory
    // is capped whatever a client manages.
    FileBudget::setOpenFileLimit(qint64(s.ed_web_max_clients) + FileBudget::kReserve + 64);
    FileBudget::setAddressSpaceLimit(qint64(s.ed_web_max_memory_mb) * 1024 * 1024);
    // The console logs what the server reports; here it would be said twice.
    QLoggingCategory::setFilterRules(QStringLiteral("lapora.web.warning=false"));

    LiveWebServer server;
    server.setLimits(serverLimits(s), requestLimits(s));
    ConsoleLink link;
    QObject::connect(&link, &ConsoleLink::raceJson, &server, &LiveWebServer::setRaceJson);
    QObject::connect(&link, &ConsoleLink::passingJson, &server, &LiveWebServer::addPassing);
    QObject::connect(&link, &ConsoleLink::closed, &app, &QCoreApplication::quit);
    QObject::connect(&server, &LiveWebServer::errorLogged, &server,
        [](const QString &line) { ConsoleLink::status("log " + line.toUtf8()); });
    QObject::connect(&server, &LiveWebServer::clientsChanged, &server,
        [&server] { ConsoleLink::status("clients " + QByteArray::number(server.clientCount())); });
    if (!server.start(quint16(s.ed_web_port))) {
        ConsoleLink::status("error " + server.lastError().toUtf8());
        return 2;
    }
    ConsoleLink::status("listening " + QByteArray::number(server.port()));
    return app.exec();
}
