// The results site under load: requests per second for a race page and for the driver search on
// an archive of one year of two tracks (60 races a day, 12 karts x 15 laps), with the answers
// built from the archive (each request another race or another name) and with them cached (the
// same one again), and the latency at 100 concurrent clients (median and 99th percentile).
//
// The archive is generated on the server with SQL (the upload of 43 800 races would take longer
// than the measurement); the site runs as the lapora-portal process, the clients here. The
// server: LAPORA_BENCH_PG (a connection string to an empty database whose password is in the
// password file), or else a throw-away cluster started here with the tests' script.

#include "benchpg.h"
#include "central/centralconnection.h"
#include "central/centralschema.h"
#include "common/searchtext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

bool exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s\n%s\n", qPrintable(sql.left(200)), qPrintable(q.lastError().text()));
    return false;
}

const char *const kFirstNames[] = { "Jan", "Petr", "Eva", "Jana", "Tomáš", "Lucie", "Jiří", "Martina" };
const char *const kSurnames[]
    = { "Novák", "Svoboda", "Dvořák", "Černý", "Procházka", "Kučera", "Veselý", "Horák", "Němec", "Pokorný" };

// One year of two tracks: 2 x 365 x 60 races, 12 karts each with 15 laps and the zero lap.
bool generate(QSqlDatabase db)
{
    if (!exec(db,
            QStringLiteral("INSERT INTO lapora_installations (installation_id, track_code, track_name) VALUES "
                           "('00000000-0000-0000-0000-000000000001', 'BRNO1', 'Hala Brno'), "
                           "('00000000-0000-0000-0000-000000000002', 'PRAHA', 'Praha Letňany')"))
        || !exec(db, QStringLiteral("CREATE TEMP TABLE bench_names (n integer, name text, search text)")))
        return false;
    QSqlQuery names(db);
    names.prepare(QStringLiteral("INSERT INTO bench_names VALUES (?, ?, ?)"));
    int n = 0;
    for (const char *first : kFirstNames)
        for (const char *last : kSurnames) {
            const QString name = QString::fromUtf8(first) + u' ' + QString::fromUtf8(last);
            names.addBindValue(n++);
            names.addBindValue(name);
            names.addBindValue(lapora::SearchText::folded(name));
            if (!names.exec())
                return false;
        }
    return exec(db,
               QStringLiteral(
                   "INSERT INTO lapora_races (installation_id, track_code, race_id, revision, race_number, race_date, "
                   "start_at, end_at, track_name) "
                   "SELECT i.installation_id, i.track_code, "
                   "to_char(d + interval '10 hours' + interval '10 minutes' * (n - 1), 'YYMMDDHH24MI'), 1, n, "
                   "d::date, d + interval '10 hours' + interval '10 minutes' * (n - 1), "
                   "d + interval '10 hours 8 minutes' + interval '10 minutes' * (n - 1), i.track_name "
                   "FROM lapora_installations i, generate_series('2026-01-01'::timestamp, '2026-12-31', "
                   "interval '1 day') d, generate_series(1, 60) n"))
        && exec(db,
            QStringLiteral("INSERT INTO lapora_karts (race_key, kart, driver_name, driver_search, position, laps, "
                           "total_ms, best_lap_ms, best_lap, average_lap_ms) "
                           "SELECT r.race_key, k, b.name, b.search, k, 15, 15 * 31000 + k * 100, "
                           "30000 + (r.race_key * 7 + k * 131) % 1000, 1 + k % 15, 31000 "
                           "FROM lapora_races r CROSS JOIN generate_series(1, 12) k "
                           "JOIN bench_names b ON b.n = (r.race_key * 12 + k) % %1")
                .arg(n))
        && exec(db,
            QStringLiteral("INSERT INTO lapora_laps (race_key, kart, lap, lap_ms) "
                           "SELECT r.race_key, k, l, CASE WHEN l = 0 THEN 5000 "
                           "ELSE 30000 + (r.race_key * 7 + k * 131 + l * 17) % 3000 END "
                           "FROM lapora_races r, generate_series(1, 12) k, generate_series(0, 15) l"))
        && exec(db, QStringLiteral("ANALYZE"));
}

struct Figures {
    int requests = 0;
    int failed = 0;
    double seconds = 0;
    double medianMs = 0;
    double p99Ms = 0;
};

// `clients` connections, each asking for the next of `paths` as soon as its last answer is in,
// until `total` answers came.
Figures load(quint16 port, const QList<QByteArray> &paths, int clients, int total)
{
    struct Client {
        std::unique_ptr<QTcpSocket> socket;
        QByteArray buffer;
        QElapsedTimer sent;
    };
    std::vector<Client> all(clients);
    std::vector<double> latencies;
    latencies.reserve(total);
    int issued = 0, done = 0, failed = 0;
    QElapsedTimer clock;
    // A plain event loop: QTest's waiting sleeps between its checks, which would be measured.
    QEventLoop loop;
    auto send = [&](Client &c) {
        if (issued >= total)
            return;
        const QByteArray &path = paths[issued++ % paths.size()];
        c.sent.start();
        c.socket->write("GET " + path + " HTTP/1.1\r\nHost: bench\r\n\r\n");
    };
    for (Client &c : all) {
        c.socket = std::make_unique<QTcpSocket>();
        QTcpSocket *socket = c.socket.get();
        Client *client = &c;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket, client] {
            client->buffer += socket->readAll();
            for (;;) {
                const qsizetype end = client->buffer.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = client->buffer.left(end).toLower();
                const qsizetype at = head.indexOf("content-length:");
                const qsizetype length
                    = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
                if (client->buffer.size() < end + 4 + length)
                    return;
                if (!head.startsWith("http/1.1 200"))
                    ++failed;
                client->buffer.remove(0, end + 4 + length);
                latencies.push_back(double(client->sent.nsecsElapsed()) / 1e6);
                ++done;
                if (done >= total)
                    loop.quit();
                send(*client);
            }
        });
        socket->connectToHost(QStringLiteral("127.0.0.1"), port);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (!socket->waitForConnected(5000))
            ++failed;
    }
    clock.start();
    for (Client &c : all)
        send(c);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    if (done < total)
        loop.exec();
    Figures f;
    f.seconds = double(clock.nsecsElapsed()) / 1e9;
    f.requests = done;
    f.failed = failed;
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        f.medianMs = latencies[latencies.size() / 2];
        f.p99Ms = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    }
    return f;
}

void print(const char *what, const Figures &f)
{
    std::printf("%-44s %7.0f requests/s  median %7.2f ms  p99 %8.2f ms  (%d requests, %d failed)\n", what,
        f.requests / f.seconds, f.medianMs, f.p99Ms, f.requests, f.failed);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    BenchPgServer pg;
    const QString conninfo = pg.start();
    if (conninfo.isEmpty())
        return 1;
    QProcess portal;
    auto finish = [&](int code) {
        portal.terminate();
        portal.waitForFinished(5000);
        return code;
    };

    QElapsedTimer timer;
    timer.start();
    {
        CentralConnection server;
        QString error;
        if (!server.open(conninfo, &error) || !CentralSchema::upgrade(server.database(), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return finish(1);
        }
        if (!generate(server.database()))
            return finish(1);
    }
    std::printf("archive: 2 tracks x 365 days x 60 races of 12 karts x 15 laps generated in %.1f s\n",
        double(timer.elapsed()) / 1000);

    portal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    portal.start(QStringLiteral(LAPORA_PORTAL),
        { QStringLiteral("--conninfo"), conninfo, QStringLiteral("--port"), QStringLiteral("0"),
            QStringLiteral("--max-clients"), QStringLiteral("1000") });
    if (!portal.waitForStarted() || !portal.waitForReadyRead(10000)) {
        std::fprintf(stderr, "lapora-portal did not start\n");
        return finish(1);
    }
    const QByteArray line = portal.readLine().trimmed();
    const quint16 port = quint16(line.mid(int(qstrlen("listening "))).toUInt());

    // Race pages: another race each time (every answer built), then one race again and again.
    QList<QByteArray> races;
    const QDate first(2026, 1, 1);
    for (int i = 0; i < 2000; ++i) {
        const QDate day = first.addDays((i * 37) % 365);
        const QTime start = QTime(10, 0).addSecs(600 * ((i * 13) % 60));
        races.append("/zavod/" + QByteArray(i % 2 ? "PRAHA" : "BRNO1") + "/"
            + QDateTime(day, start).toString(QStringLiteral("yyMMddHHmm")).toLatin1());
    }
    // Searches: each name a different text (every answer built), then one name again.
    QList<QByteArray> searches;
    for (const char *last : kSurnames)
        for (const char *first : kFirstNames)
            for (int letters = 3; letters <= 4; ++letters)
                searches.append("/api/search?name="
                    + QUrl::toPercentEncoding(QString::fromUtf8(first) + u' ' + QString::fromUtf8(last).left(letters)));

    print("race page, built (1 client)", load(port, races.mid(0, 300), 1, 300));
    print("race page, cached (1 client)", load(port, { races.first() }, 1, 3000));
    print("search, built (1 client)", load(port, searches.mid(0, 80), 1, 80));
    print("search, cached (1 client)", load(port, { searches.first() }, 1, 3000));
    print("race page, cached (100 clients)", load(port, { races.first() }, 100, 10000));
    print("race page, built (100 clients)", load(port, races.mid(300, 600), 100, 600));
    print("search, cached (100 clients)", load(port, { searches.first() }, 100, 10000));
    print("search, built (100 clients)", load(port, searches.mid(80), 100, int(searches.size()) - 80));
    return finish(0);
}
