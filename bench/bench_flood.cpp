// The console under the floods a hostile phone on the track's Wi-Fi can make, while a race runs
// (99 karts at lap 1500, a pass every 20 ms with monitors 1, 3, 6, both TCP servers and the web
// feed on). Each flood comes from a separate process (this program started with --flood), so the
// console's figures are its own: its RSS and open files before, at most during and after the
// flood, the handled pass during it (mean, p99, max), how long a fresh GET /api/race waits for its
// answer from the flood's start, and what the servers cut. Floods:
//   idle-web   3,000 idle connections to the web server, reopened as they are closed
//   idle-tcp   3,000 idle connections to TCP server 1, reopened as they are closed
//   pipeline   300,000 pipelined GET / on 10 connections that never read
//   body       a POST with a 256 MB body
//   kill       the web process killed during the race: how long until the page is back
//
// bench_flood [SECONDS_PER_FLOOD]   (default 20)

#include "benchrace.h"

#include "common/clock.h"
#include "common/filebudget.h"
#include "common/notices.h"
#include "monitors/htmlmonitors.h"
#include "monitors/htmlpages.h"
#include "monitors/monitorsettings.h"
#include "race/outputshub.h"
#include "race/passprocessor.h"
#include "race/passsoundqueue.h"
#include "race/pitlog.h"
#include "race/raceengine.h"
#include "race/raceservices.h"
#include "ramp/hardwareconfig.h"
#include "ramp/tprujezd.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"
#include "tcp/tcpservers.h"
#include "web/livewebprocess.h"
#include "web/racejson.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace lapora;

namespace {

// ---- the flooding process: plain POSIX, no event loop ----

int openConnection(quint16 port)
{
    // Opens a non-blocking loopback socket and starts the connect without waiting for it. The
    // descriptor is returned while the connect may still be in progress, so the first send or recv
    // on it can fail with EAGAIN or ENOTCONN.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // EINPROGRESS is the normal answer of a non-blocking connect. Any other error closes the
    // socket and returns -1, so the idle flood's slot stays empty and is tried again on its next
    // round.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when the server has closed (or reset) the connection; what it sent is dropped.
bool closedByServer(int fd)
{
    char buf[4096];
    // Drains everything that is readable, because one recv can return only part of what the server
    // sent. Only the last result decides whether the connection is closed.
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0)
            continue;
        // 0 is an orderly close and any other error is a reset. ENOTCONN counts as still open,
        // because that is what a connect still in progress reports.
        return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN);
    }
}

// Runs in the child process started with --flood. The kinds "idle", "pipeline" and "body" each
// flood until the given seconds are up; any other kind returns 0 at once.
int flood(const QByteArray &kind, quint16 port, int seconds)
{
    // The idle flood needs 3,000 sockets at once, more than a default descriptor limit usually
    // allows.
    FileBudget::raiseOpenFileLimit();
    // A send to a socket the server has closed would otherwise raise SIGPIPE and end the flooder
    // early.
    std::signal(SIGPIPE, SIG_IGN);
    QElapsedTimer t;
    t.start();
    const qint64 end = qint64(seconds) * 1000;
    if (kind == "idle") {
        // One slot per connection, with -1 meaning empty. Every 20 ms each slot is checked: a
        // connection the server closed is counted and closed here, and every empty slot, including
        // one whose connect failed, is opened again.
        std::vector<int> fds(3000, -1);
        long reopened = 0;
        while (t.elapsed() < end) {
            for (int &fd : fds) {
                if (fd >= 0 && closedByServer(fd)) {
                    ::close(fd);
                    fd = -1;
                    ++reopened;
                }
                if (fd < 0)
                    fd = openConnection(port);
            }
            ::usleep(20000);
        }
        std::printf("    flood: 3000 idle connections held, %ld reopened after the server closed them\n", reopened);
    } else if (kind == "pipeline") {
        // Each request is 27 bytes, so one connection's buffer is 810,000 bytes. Ten connections
        // make the 300,000 requests and 8,100,000 bytes in all.
        QByteArray requests;
        for (int i = 0; i < 30000; ++i)
            requests += "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
        std::vector<int> fds;
        std::vector<qsizetype> sent;
        for (int i = 0; i < 10; ++i) {
            fds.push_back(openConnection(port));
            sent.push_back(0);
        }
        while (t.elapsed() < end) {
            for (size_t i = 0; i < fds.size(); ++i) {
                // Skips a connection that failed to open or has sent everything. sent[i] is the
                // offset to resume from after a partial send.
                if (fds[i] < 0 || sent[i] == requests.size())
                    continue;
                // Because nothing is ever read, the server's buffers fill and send then returns -1
                // with EAGAIN. The loop simply tries again 5 ms later.
                const ssize_t n = ::send(fds[i], requests.constData() + sent[i], size_t(requests.size() - sent[i]),
                    MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0)
                    sent[i] += n;
            }
            ::usleep(5000);
        }
        qint64 total = 0;
        for (qsizetype s : sent)
            total += s;
        std::printf("    flood: %lld of %lld request bytes taken by the server (300,000 requests, nothing read)\n",
            total, qint64(requests.size()) * 10);
    } else if (kind == "body") {
        const int fd = openConnection(port);
        ::usleep(100000);
        // 268435456 is 256 << 20, so the whole 256 MB body is announced up front.
        const QByteArray head("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 268435456\r\n\r\n");
        ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL);
        const QByteArray chunk(1 << 20, 'b');
        qint64 sent = 0;
        // Stops at the flood's end or once 256 MB (256 << 20 bytes) has gone out.
        while (t.elapsed() < end && sent < (qint64(256) << 20)) {
            const ssize_t n = ::send(fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            // A hard error, such as the server closing the connection, ends the sending. A full
            // buffer only waits 1 ms.
            if (n > 0)
                sent += n;
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                break;
            else
                ::usleep(1000);
        }
        std::printf("    flood: %lld MB of the 256 MB body sent before the server closed\n", sent >> 20);
        // Holds the connection until the flood's time is up, so the body flood lasts as long as
        // the others.
        while (t.elapsed() < end)
            ::usleep(50000);
    }
    std::fflush(stdout);
    return 0;
}

// ---- the console ----

long statusKb(qint64 pid, const char *field)
{
    // pid 0 reads the console's own status instead of another process's.
    QFile f(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // For "VmRSS:" the value is the first word after the field name, in kB. The function returns
    // -1 when the file cannot be read or has no such line.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    return -1;
}

int freePort()
{
    // Listening on port 0 lets the system pick a free port. The probe server closes on return, so
    // the port is only free at that moment.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct Figures {
    double mean = 0, p99 = 0, max = 0;
};

// Takes a copy so the caller's order is kept. The p99 index is truncated: 1,000 times give index
// 989. An empty list gives all zeros.
Figures figures(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    return { sum / double(v.size()), v[size_t(0.99 * double(v.size() - 1))], v.back() };
}

// A fresh client's request and when its answer came (ms from the flood's start, -1: not yet).
struct Probe {
    // One socket per attempt. start() replaces it, and the old socket is destroyed with its
    // connection.
    std::unique_ptr<QTcpSocket> socket;
    QByteArray got;
    qint64 answeredMs = -1;
    QByteArray request;
    qsizetype expect = 0;

    // Resets the answer state, so a retry measures the same request again. The request is written
    // only once the socket reports connected.
    void start(quint16 port, const QByteArray &bytes, qsizetype bytesExpected)
    {
        socket = std::make_unique<QTcpSocket>();
        got.clear();
        answeredMs = -1;
        request = bytes;
        expect = bytesExpected;
        socket->connectToHost(QHostAddress::LocalHost, port);
        // The socket is the context object, so the lambda is dropped together with the socket it
        // captures through this.
        QObject::connect(socket.get(), &QTcpSocket::connected, socket.get(), [this] { socket->write(request); });
    }
    // Nothing is read after an answer has been recorded. With a byte count expected, that count is
    // enough; otherwise it needs a 200 status line and the end of the headers.
    void poll(qint64 nowMs)
    {
        if (!socket || answeredMs >= 0)
            return;
        got += socket->readAll();
        const bool whole
            = expect > 0 ? got.size() >= expect : got.startsWith("HTTP/1.1 200") && got.contains("\r\n\r\n");
        if (whole)
            answeredMs = nowMs;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // The flooder's branch comes before any Qt application object: it takes kind, port and seconds
    // as arguments 2 to 4.
    if (argc >= 5 && QByteArray(argv[1]) == "--flood")
        return flood(argv[2], quint16(QByteArray(argv[3]).toInt()), QByteArray(argv[4]).toInt());

    QCoreApplication app(argc, argv);
    // No argument gives 20 seconds, and anything below 5, including a non-number, gives 5.
    const int seconds = argc > 1 ? std::max(5, QByteArray(argv[1]).toInt()) : 20;
    FileBudget::raiseOpenFileLimit();
    QTemporaryDir html;
    if (!html.isValid())
        return 1;

    ManualClock clock(fromQDate(QDate(2026, 12, 12)) + hms(10, 0, 0));
    Clock::install(&clock);
    ProgramSettings settings;
    TrackSettings track;
    track.nazev = QStringLiteral("Okruh");
    track.kola = 9999;
    track.hodiny = 23;
    NullServices services;
    NullSignals signals_;
    NullBackup backup;
    HardwareConfig hardware = benchHardware(true);
    OutputsHub hub;
    Notices notices;
    RaceEngine engine(settings, track, signals_, services, backup, hub, notices);
    PitLog pits;
    MonitorSettings monitorSettings;
    HtmlMonitors monitors(monitorSettings, engine, pits, settings, hardware, track, html.path());
    hub.add(&monitors);
    settings.ch_tcp_server = settings.ch_tcp_server2 = true;
    // Each server gets its own probed port.
    settings.ed_tcp_port = freePort();
    settings.ed_tcp_port2 = freePort();
    TcpServers servers(settings, engine, monitors);
    hub.add(&servers);
    // The web process asks this callback for its race JSON, built from the engine's current state
    // and the manual clock.
    LiveWebProcess web([&] {
        return RaceJson::build(engine.state(), engine.data(), track.nazev, monitorSettings.html3, Clock::now(), 0);
    });
    hub.add(&web.feed());
    const quint16 webPort = quint16(freePort());
    QElapsedTimer wall;
    wall.start();
    // Runs the event loop for ms milliseconds in slices of at most 5 ms, so sockets and timers are
    // served while the race code waits.
    const auto pump = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    if (!servers.startServer1() || !servers.startServer2() || !web.start(webPort)) {
        std::printf("the servers could not listen\n");
        return 1;
    }
    // Waits at most 10 s for the web process to listen. If it never does, the runs below still go
    // ahead.
    while (!web.isListening() && wall.elapsed() < 10000)
        pump(10);
    PassSoundQueue sounds;
    PassProcessor passes(engine, hardware, settings, track, hub, sounds);
    engine.initialise();
    engine.startRace();
    for (int m : { 1, 3, 6 })
        monitors.setActive(m, true);
    constexpr int kKarts = 99;
    // Gives each kart's last pass time, indexed by kart number, so index kKarts is kart 99.
    std::vector<DateTimeMs> last = fillRace(engine, kKarts, 1500, &pits);
    // Starts the clock one second after kart 99's last pass, so no pass is dated in the clock's
    // future.
    clock.set(last[kKarts] + 1000);
    int lap = 1500, kart = 0;
    long handledPasses = 0;
    // Karts go in turn from 1 to 99, and lap grows after kart 99. Kart starts at 0, so the first
    // pass is kart 1 on lap 1500, 40000 + 1507 = 41507 ms after its last one.
    const auto nextPass = [&] {
        if (++kart > kKarts) {
            kart = 1;
            ++lap;
        }
        last[size_t(kart)] += 40000 + (kart * 7 + lap) % 2000;
        TPrujezd e;
        e.Rampa = 1;
        e.Kara = quint8(kart);
        e.Accu = QStringLiteral("70");
        e.Cas = last[size_t(kart)];
        return e;
    };
    // The race for `ms`: a pass every 20 ms; the handled passes' times are added to *times.
    const auto race = [&](int ms, std::vector<double> *times, const std::function<void()> &each) {
        QElapsedTimer t, pass;
        t.start();
        while (t.elapsed() < ms) {
            // The clock only moves forward, to at least the current kart's last pass time.
            clock.set(std::max(clock.now(), last[size_t(kart)]));
            pass.start();
            hub.beginBatch();
            passes.processPass(nextPass());
            hub.endBatch();
            // The program's once-a-second supervision (logs trimmed, idle clients closed).
            if (++handledPasses % 50 == 0)
                servers.supervise();
            if (times)
                times->push_back(double(pass.nsecsElapsed()) / 1e6);
            if (each)
                each();
            // Also sets the race's pace: one pass per 20 ms of event processing, plus the time to
            // handle it.
            pump(20);
        }
    };
    // The fresh TCP client's answer counts as whole once this many bytes have arrived.
    const qsizetype ledSize = 216;
    std::printf("console: open files limit %lld, the web process on port %u (pid %lld)\n", FileBudget::openFileLimit(),
        webPort, web.processId());
    // The race path's own growth settles first (monitors' pages, the lap chart's last columns).
    race(8000, nullptr, {});

    struct Run {
        const char *name;
        const char *kind;
        quint16 port;
    };
    // "none" starts no flooder and gives the figures to compare against. "kill" floods nothing and
    // kills the web process instead.
    const Run runs[] = { { "no flood (the race alone, for comparison)", "none", webPort },
        { "3,000 idle connections to the web server", "idle", webPort },
        { "3,000 idle connections to TCP server 1", "idle", quint16(settings.ed_tcp_port) },
        { "300,000 pipelined GET / that are never read", "pipeline", webPort }, { "a 256 MB body", "body", webPort },
        { "the web process killed", "kill", webPort } };
    for (const Run &r : runs) {
        std::printf("\n%s, %d s, race running:\n", r.name, seconds);
        std::fflush(stdout);
        // Counters are taken before each run, so what is printed is that run's own change.
        const long rssBefore = statusKb(0, "VmRSS:");
        const int filesBefore = FileBudget::openFileCount();
        const int cutsBefore = servers.server1().cutCount(QStringLiteral("full"));
        const qsizetype webLogBefore = web.errorLog.size();
        const int restartsBefore = web.restartCount();
        qint64 floodPid = 0;
        if (QByteArray(r.kind) == "kill")
            ::kill(pid_t(web.processId()), SIGKILL);
        else if (QByteArray(r.kind) != "none")
            QProcess::startDetached(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--flood"), QString::fromLatin1(r.kind), QString::number(r.port),
                    QString::number(seconds - 1) },
                QString(), &floodPid);
        QElapsedTimer since;
        since.start();
        long rssMax = rssBefore, childRssMax = 0;
        int filesMax = filesBefore;
        std::vector<double> times;
        Probe probe;
        // Only the run aimed at TCP server 1 has a port other than the web port.
        const bool tcp = r.port != webPort;
        bool probing = false;
        race(seconds * 1000, &times, [&] {
            // A fresh client asks one second into the flood (the page: again until answered).
            if (!probing && since.elapsed() >= 1000) {
                probing = true;
                probe.start(r.port, tcp ? QByteArray("x") : QByteArray("GET /api/race HTTP/1.1\r\nHost: x\r\n\r\n"),
                    tcp ? ledSize : 0);
            }
            if (probing && probe.answeredMs < 0) {
                probe.poll(since.elapsed());
                // A probe connection closed without an answer, for example by a full server or a
                // killed web process, is opened again with the same request. The time still counts
                // from the flood's start.
                if (probe.socket && probe.socket->state() == QAbstractSocket::UnconnectedState && probe.answeredMs < 0)
                    probe.start(r.port, probe.request, probe.expect);
            }
            rssMax = std::max(rssMax, statusKb(0, "VmRSS:"));
            // The probe's own socket is not the console's: counted without it.
            filesMax = std::max(filesMax, FileBudget::openFileCount() - (probe.socket && probe.answeredMs < 0 ? 1 : 0));
            if (web.processId())
                childRssMax = std::max(childRssMax, statusKb(web.processId(), "VmRSS:"));
        });
        // The flooder ends a second before; it goes in any case.
        for (int i = 0; floodPid && i < 100 && ::kill(pid_t(floodPid), 0) == 0; ++i)
            pump(20);
        if (floodPid)
            ::kill(pid_t(floodPid), SIGTERM);
        // Closes the probe, so its socket is not in the after count.
        probe.socket.reset();
        // Three more seconds of race let the console release what the flood held before the after
        // figures.
        race(3000, nullptr, {});
        const long rssAfter = statusKb(0, "VmRSS:");
        const int filesAfter = FileBudget::openFileCount();
        const Figures f = figures(times);
        std::printf("  console RSS: before %.1f MB, at most %.1f MB during, after %.1f MB\n", rssBefore / 1024.0,
            rssMax / 1024.0, rssAfter / 1024.0);
        std::printf(
            "  console open files: before %d, at most %d during, after %d\n", filesBefore, filesMax, filesAfter);
        std::printf("  handled pass during the flood (%zu passes): mean %.3f ms, p99 %.3f ms, max %.3f ms\n",
            times.size(), f.mean, f.p99, f.max);
        // The line is printed once probing began; -1.0 means the answer never came.
        if (probe.answeredMs >= 0 || probing)
            std::printf("  fresh %s answered %.1f s after the flood started\n",
                tcp ? "request to TCP server 1" : "GET /api/race",
                probe.answeredMs >= 0 ? probe.answeredMs / 1000.0 : -1.0);
        std::printf("  web process: RSS at most %.1f MB, restarts %d; TCP server 1 cuts (full) %d\n",
            childRssMax / 1024.0, web.restartCount() - restartsBefore,
            servers.server1().cutCount(QStringLiteral("full")) - cutsBefore);
        // Prints only the web process's log lines added during this run.
        for (qsizetype i = webLogBefore; i < web.errorLog.size(); ++i)
            std::printf("  web log: %s\n", qUtf8Printable(web.errorLog.at(i)));
        std::fflush(stdout);
    }
    std::printf("\n%ld passes handled in all; the race ran on lap %d\n", handledPasses, lap);
    return 0;
}
