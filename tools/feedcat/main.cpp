// lapora-feedcat: prints a console's RMonitor feed or its passings stream readably, so that an
// operator can check a scoreboard's cabling or what a consumer of the passes gets.

#include "lapora_version.h"
#include "passingsfollower.h"
#include "rmonitortext.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTextStream>

#include <cstdio>

namespace {

// One stdout stream, built on first use, so that every handler writes through the same buffer;
// counted() flushes it after each record.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// "host", "host:port" -> host and port (the default when none is given).
bool parseAddress(const QString &text, quint16 defaultPort, QString *host, quint16 *port)
{
    // The last colon splits host from port, so "console:50001" gives host "console" and port
    // 50001, while "console" keeps defaultPort.
    const qsizetype colon = text.lastIndexOf(u':');
    *host = colon < 0 ? text : text.left(colon);
    *port = defaultPort;
    if (colon >= 0) {
        bool ok = false;
        const uint p = text.mid(colon + 1).toUInt(&ok);
        // A non-numeric suffix (also an empty one, as in "host:"), a port of 0 or one over 65535
        // rejects the address.
        if (!ok || p == 0 || p > 65535)
            return false;
        *port = quint16(p);
    }
    // An empty host, as in ":50000", is rejected as well.
    return !host->isEmpty();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lapora-feedcat"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LAPORA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints the RMonitor feed (TCP, port 50000 by default) or the passings stream of the live web server "
        "(port 8080 by default) of a Lapora console."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption rmonitor(QStringLiteral("rmonitor"),
        QStringLiteral("Connect to the RMonitor feed at HOST[:PORT]."), QStringLiteral("address"));
    const QCommandLineOption passes(QStringLiteral("passes"),
        QStringLiteral("Follow the passings stream of the live web server at HOST[:PORT]."), QStringLiteral("address"));
    const QCommandLineOption after(QStringLiteral("after"),
        QStringLiteral("With --passes: start after this sequence number (0: the oldest kept)."), QStringLiteral("seq"),
        QStringLiteral("0"));
    const QCommandLineOption raw(QStringLiteral("raw"), QStringLiteral("Print the records or passes as they come."));
    const QCommandLineOption count(QStringLiteral("count"),
        QStringLiteral("Exit after this many records or passes (0: never)."), QStringLiteral("n"), QStringLiteral("0"));
    parser.addOptions({ rmonitor, passes, after, raw, count });
    parser.process(app);

    // Both options or neither: one source is required, and the exit code is 2.
    if (parser.isSet(rmonitor) == parser.isSet(passes)) {
        std::fputs("lapora-feedcat: give either --rmonitor HOST[:PORT] or --passes HOST[:PORT] (see --help)\n", stderr);
        return 2;
    }
    const bool asCame = parser.isSet(raw);
    // A count that is not a number reads as 0, meaning no limit.
    const long long limit = parser.value(count).toLongLong();
    long long printed = 0;
    // Runs after every record or pass; with a limit of 3, the third call makes printed 3 and asks
    // the event loop to end with code 0.
    const auto counted = [&] {
        out().flush();
        if (limit > 0 && ++printed >= limit)
            QCoreApplication::exit(0);
    };

    QString host;
    quint16 port = 0;
    if (parser.isSet(rmonitor)) {
        if (!parseAddress(parser.value(rmonitor), 50000, &host, &port)) {
            std::fputs("lapora-feedcat: bad address\n", stderr);
            return 2;
        }
        auto *socket = new QTcpSocket(&app);
        // Holds the incomplete tail of the stream between readyRead calls; main deletes it after
        // the event loop returns.
        auto *buffer = new QByteArray;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, asCame, &counted] {
            *buffer += socket->readAll();
            qsizetype end;
            // Only complete lines are taken, and a partial last line waits for the next chunk; the
            // CR of a CR LF ending is chopped off.
            while ((end = buffer->indexOf('\n')) >= 0) {
                QByteArray line = buffer->left(end);
                buffer->remove(0, end + 1);
                if (line.endsWith('\r'))
                    line.chop(1);
                out() << (asCame ? QString::fromUtf8(line) : RMonitorText::describe(line)) << '\n';
                counted();
            }
        });
        // Any socket error, a refused connection or a closed one, prints the reason and ends the
        // program with code 1.
        QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [socket] {
            std::fprintf(stderr, "lapora-feedcat: %s\n", qPrintable(socket->errorString()));
            QCoreApplication::exit(1);
        });
        socket->connectToHost(host, port);
        const int code = app.exec();
        delete buffer;
        return code;
    }

    if (!parseAddress(parser.value(passes), 8080, &host, &port)) {
        std::fputs("lapora-feedcat: bad address\n", stderr);
        return 2;
    }
    QUrl base;
    base.setScheme(QStringLiteral("http"));
    base.setHost(host);
    base.setPort(port);
    // A non-numeric --after reads as 0, so it starts from the oldest pass the server keeps.
    PassingsFollower follower(base, parser.value(after).toLongLong());
    QObject::connect(&follower, &PassingsFollower::passing, &app, [asCame, &counted](const QJsonObject &p) {
        if (asCame) {
            out() << QJsonDocument(p).toJson(QJsonDocument::Compact) << '\n';
        } else {
            // Keys missing from a pass print as 0 or as an empty string.
            out() << QStringLiteral("#%1  race %2  kart %3  lap %4  lap %5 ms  total %6 ms  ramp %7  %8")
                         .arg(p.value(QStringLiteral("seq")).toInteger())
                         .arg(p.value(QStringLiteral("race")).toInt())
                         .arg(p.value(QStringLiteral("kart")).toInt())
                         .arg(p.value(QStringLiteral("lap")).toInt())
                         .arg(p.value(QStringLiteral("lap_ms")).toInteger())
                         .arg(p.value(QStringLiteral("total_ms")).toInteger())
                         .arg(p.value(QStringLiteral("ramp")).toInt())
                         .arg(p.value(QStringLiteral("time")).toString())
                  << '\n';
        }
        counted();
    });
    // Problems are only printed, because the follower keeps retrying by itself and the program
    // runs on.
    QObject::connect(&follower, &PassingsFollower::problem, &app,
        [](const QString &text) { std::fprintf(stderr, "lapora-feedcat: %s\n", qPrintable(text)); });
    follower.start();
    return app.exec();
}
