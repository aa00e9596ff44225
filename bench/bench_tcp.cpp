// Cost and load of the live feeds at the end of a full race (99 karts, 2000 laps): one handled
// pass with monitors 1, 3 and 6, both TCP servers (10 clients each) and the web server (50
// WebSocket clients) on; then 50 clients on each TCP server and 200 on the web server while the
// race runs, with one client per server that never reads; then 10 000 connect/close cycles, with
// the open file count and the memory before and after. Between the first two, the handled pass
// with the RMonitor feed on and 10 boards against the same with the feed off.
//
// bench_tcp [passes] [cost]   (default 300 passes under load; "cost": only the cost of one pass)

#include "benchrace.h"

#include "common/clock.h"
#include "common/notices.h"
#include "monitors/htmlmonitors.h"
#include "monitors/htmlpages.h"
#include "monitors/monitorsettings.h"
#include "race/outputshub.h"
#include "race/passprocessor.h"
#include "race/passsoundqueue.h"
#include "race/pitlog.h"
#include "race/racebackup.h"
#include "race/raceengine.h"
#include "race/raceservices.h"
#include "ramp/hardwareconfig.h"
#include "ramp/tprujezd.h"
#include "ramp/tracksignals.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"
#include "tcp/ledrecord.h"
#include "tcp/tcpservers.h"
#include "web/livewebprocess.h"
#include "web/racejson.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

using namespace lapora;

namespace {

struct Figures {
    double mean = 0;
    double median = 0;
    double p99 = 0;
    double max = 0;
};

Figures figures(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    const auto at = [&](double q) { return v[size_t(q * double(v.size() - 1))]; };
    return { sum / double(v.size()), at(0.5), at(0.99), v.back() };
}

void print(const char *what, const Figures &f)
{
    std::printf(
        "%-58s mean %7.3f ms, median %7.3f ms, p99 %7.3f ms, max %7.3f ms\n", what, f.mean, f.median, f.p99, f.max);
}

double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

int openFiles()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool pumpUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A client of one of the servers that counts what it receives.
struct TcpClient {
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    qint64 bytes = 0;
    int pages = 0; // server 2: complete pages received
    QByteArray tail;
};

struct WsClient {
    std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
    QList<qint64> seqs;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir html;
    if (!html.isValid())
        return 1;

    ManualClock clock(fromQDate(QDate(2026, 12, 12)) + hms(10, 0, 0));
    Clock::install(&clock);
    ProgramSettings settings;
    TrackSettings track;
    track.nazev = QStringLiteral("Okruh");
    track.kola = 2000;
    track.hodiny = 23;
    NullServices services;
    NullSignals signals_;
    NullBackup backup;
    HardwareConfig hardware = benchHardware(true);

    OutputsHub hub;
    Notices notices;
    RaceEngine engine(settings, track, signals_, services, backup, hub, notices);
    // A PIT log with a visit of every kart, the last twenty still in the lane.
    PitLog pits;
    MonitorSettings monitorSettings;
    monitorSettings.html3.Ch_html_PIT3 = true;
    monitorSettings.html3.s_html_udaju3 = 30;
    HtmlMonitors monitors(monitorSettings, engine, pits, settings, hardware, track, html.path());
    hub.add(&monitors);
    settings.ch_tcp_server = settings.ch_tcp_server2 = true;
    settings.ed_tcp_port = freePort();
    settings.ed_tcp_port2 = freePort();
    settings.ed_tcp_max_clients = 200;
    TcpServers servers(settings, engine, monitors);
    hub.add(&servers);
    // The phones are served by the web process, as in the program.
    LiveWebProcess web([&] {
        return RaceJson::build(engine.state(), engine.data(), track.nazev, monitorSettings.html3, Clock::now(), 0);
    });
    hub.add(&web.feed());
    const int webPort = freePort();
    if (!servers.startServer1() || !servers.startServer2() || !web.start(quint16(webPort))
        || !pumpUntil([&] { return web.isListening(); }, 10000)) {
        std::printf("the servers could not listen\n");
        return 1;
    }
    PassSoundQueue sounds;
    PassProcessor passes(engine, hardware, settings, track, hub, sounds);
    engine.initialise();
    engine.startRace();
    for (int m : { 1, 3, 6 })
        monitors.setActive(m, true);

    constexpr int kKarts = 99;
    constexpr int kPrefilled = 1990;
    std::vector<DateTimeMs> last = fillRace(engine, kKarts, kPrefilled, &pits);
    clock.set(last[kKarts] + 1000);

    // Whole passes through pass processing, with the monitors' refreshes.
    int lap = kPrefilled;
    int kart = 0;
    const auto nextPass = [&] {
        if (++kart > kKarts) {
            kart = 1;
            ++lap;
        }
        last[kart] += 40000 + (kart * 7 + lap) % 2000;
        TPrujezd e;
        e.Rampa = 1;
        e.Kara = quint8(kart);
        e.Accu = QStringLiteral("70");
        e.Cas = last[kart];
        return e;
    };
    const int loadPasses = argc > 1 ? QByteArray(argv[1]).toInt() : 300;
    std::vector<TcpClient> led, page;
    std::vector<WsClient> phones;
    const auto connectClients = [&](int leds, int pages, int wss) {
        for (int i = 0; i < leds; ++i) {
            led.emplace_back();
            TcpClient *c = &led.back();
            c->socket->connectToHost(QHostAddress::LocalHost, quint16(settings.ed_tcp_port));
        }
        for (int i = 0; i < pages; ++i) {
            page.emplace_back();
            page.back().socket->connectToHost(QHostAddress::LocalHost, quint16(settings.ed_tcp_port2));
        }
        for (int i = 0; i < wss; ++i) {
            phones.emplace_back();
            phones.back().socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(webPort)));
        }
    };
    const auto wire = [&] {
        for (TcpClient &c : led) {
            QObject::disconnect(c.socket.get(), nullptr, nullptr, nullptr);
            QObject::connect(c.socket.get(), &QTcpSocket::readyRead, [&c] { c.bytes += c.socket->readAll().size(); });
        }
        for (TcpClient &c : page) {
            QObject::disconnect(c.socket.get(), nullptr, nullptr, nullptr);
            QObject::connect(c.socket.get(), &QTcpSocket::readyRead, [&c] {
                const QByteArray got = c.tail + c.socket->readAll();
                c.bytes += got.size() - c.tail.size();
                for (qsizetype at = got.indexOf("</html>"); at >= 0; at = got.indexOf("</html>", at + 7))
                    if (at + 7 > c.tail.size())
                        ++c.pages;
                c.tail = got.right(16);
            });
        }
        for (WsClient &c : phones) {
            QObject::disconnect(c.socket.get(), &QWebSocket::textMessageReceived, nullptr, nullptr);
            QObject::connect(c.socket.get(), &QWebSocket::textMessageReceived, [&c](const QString &m) {
                const int at = m.indexOf(QStringLiteral("\"seq\":"));
                c.seqs.append(m.mid(at + 6, 12).section(u',', 0, 0).toLongLong());
            });
        }
    };

    // 1. The cost of one handled pass with every feed on and a few clients.
    led.reserve(64);
    page.reserve(64);
    phones.reserve(256);
    connectClients(10, 10, 50);
    wire();
    pumpUntil(
        [&] {
            return servers.server1().clientCount() == 10 && servers.server2().clientCount() == 10
                && web.clientCount() == 50;
        },
        10000);
    for (int m : { 1, 3, 6 })
        monitors.setActive(m, true);
    std::vector<double> handled, handledCpu, withPush, delivered;
    QElapsedTimer timer;
    for (int i = 0; i < 3 * kKarts; ++i) {
        const double cpu = threadCpuMs();
        timer.start();
        passes.processPass(nextPass());
        handled.push_back(double(timer.nsecsElapsed()) / 1e6);
        handledCpu.push_back(threadCpuMs() - cpu);
        // The phones' push waits for the next turn of the event loop; run it here to count it.
        web.pushNow();
        withPush.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Until every client has what the pass sent (the sockets' own work included).
        const int seq = int(web.seq());
        pumpUntil(
            [&] {
                for (const WsClient &c : phones)
                    if (c.seqs.isEmpty() || c.seqs.last() < seq)
                        return false;
                return true;
            },
            5000);
        delivered.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("%d passes at lap %d of 99 karts; pages, LED record, web-data page and JSON rebuilt per pass\n",
        3 * kKarts, kPrefilled);
    print("one handled pass: monitors 1, 3, 6, TCP 1+2 (10 each), web (50)", figures(handled));
    // On a shared machine the wall time includes moments when the process is not running at
    // all; the CPU time of the thread is what the pass itself costs.
    print("  the same, CPU time of the thread", figures(handledCpu));
    print("the same pass with its push to the 50 phones", figures(withPush));
    // Where the time goes. Nothing changes between these runs, so they share one scan of the
    // lap table (a pass pays for one scan, about 0.1-0.2 ms, in the figures above).
    std::printf("where the time goes (parts run again without a pass in between):\n");
    const auto runs = [&](int n, const std::function<void()> &work) {
        std::vector<double> out;
        for (int i = 0; i < n; ++i) {
            timer.start();
            work();
            out.push_back(double(timer.nsecsElapsed()) / 1e6);
            // The clients take what was sent before the next run, as between passes.
            pump(3);
        }
        return out;
    };
    print("  PushLed to 10 clients", figures(runs(100, [&] { servers.pushLed(TLedZnackaData::Running); })));
    print("  PushWeb to 10 clients (builds monitor 3's web page)", figures(runs(100, [&] { servers.pushWeb(); })));
    print("  the race JSON alone (99 karts)", figures(runs(100, [&] {
        (void)RaceJson::build(engine.state(), engine.data(), track.nazev, monitorSettings.html3, Clock::now(), 1);
    })));
    print("  web push to 50 phones (builds the JSON)", figures(runs(100, [&] { web.pushNow(); })));
    print("  monitor 1, 3, 6 pages written", figures(runs(100, [&] {
        monitors.writeHtmlMonitor1();
        monitors.writeHtmlMonitor3();
        monitors.writeHtmlMonitor6();
    })));
    print("the same pass until all 50 phones have it", figures(delivered));

    // 2. The same handled pass with the RMonitor feed on and 10 boards connected, against the same
    // passes with the feed off (its boards connected but told nothing). The runs alternate in
    // blocks, so that a moment when the machine is busy weighs on both alike. Goal: the p99 with
    // the feed within 0.2 ms of the p99 without.
    settings.ch_rmonitor = true;
    settings.ed_rmonitor_port = freePort();
    if (!servers.startRMonitor()) {
        std::printf("the RMonitor server could not listen\n");
        return 1;
    }
    std::vector<TcpClient> boards(10);
    for (TcpClient &b : boards) {
        b.socket->connectToHost(QHostAddress::LocalHost, quint16(settings.ed_rmonitor_port));
        QObject::connect(b.socket.get(), &QTcpSocket::readyRead, [&b] { b.bytes += b.socket->readAll().size(); });
    }
    pumpUntil([&] { return servers.rmonitor().channel().clientCount() == 10; }, 10000);
    std::vector<double> feedOff, feedOn, feedOffCpu, feedOnCpu;
    constexpr int kBlock = 33;
    for (int block = 0; block < 6; ++block) {
        const bool on = block % 2 == 1;
        settings.ch_rmonitor = on;
        // What the boards missed while the feed was off goes to them before the block.
        servers.rmonitor().refresh();
        pump(5);
        for (int i = 0; i < kBlock; ++i) {
            const double cpu = threadCpuMs();
            timer.start();
            passes.processPass(nextPass());
            (on ? feedOn : feedOff).push_back(double(timer.nsecsElapsed()) / 1e6);
            (on ? feedOnCpu : feedOffCpu).push_back(threadCpuMs() - cpu);
            web.pushNow();
            pump(2);
        }
    }
    servers.supervise(); // one heartbeat
    pump(20);
    qint64 boardBytes = 0;
    for (const TcpClient &b : boards)
        boardBytes += b.bytes;
    const Figures off = figures(feedOff);
    const Figures onF = figures(feedOn);
    print("one handled pass, RMonitor off (10 boards connected)", off);
    print("one handled pass, RMonitor on, 10 boards", onF);
    print("  CPU time of the thread, RMonitor off", figures(feedOffCpu));
    print("  CPU time of the thread, RMonitor on", figures(feedOnCpu));
    std::printf("RMonitor: p99 %+.3f ms with the feed (goal: within 0.2 ms); %lld bytes to the 10 boards, %d of them "
                "still connected\n",
        onF.p99 - off.p99, static_cast<long long>(boardBytes), servers.rmonitor().channel().clientCount());
    if (argc > 2 && QByteArray(argv[2]) == "cost") {
        Clock::install(nullptr);
        return 0;
    }

    // 2. Load: 50 clients on each TCP server and 200 phones, and one client per server that never
    // reads.
    connectClients(40, 40, 150);
    wire();
    QTcpSocket stuck1, stuck2, stuckWs;
    for (auto [s, port] :
        { std::pair { &stuck1, settings.ed_tcp_port }, std::pair { &stuck2, settings.ed_tcp_port2 } }) {
        s->setReadBufferSize(1);
        s->connectToHost(QHostAddress::LocalHost, quint16(port));
    }
    stuckWs.setReadBufferSize(1);
    stuckWs.connectToHost(QHostAddress::LocalHost, quint16(webPort));
    stuckWs.write("GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    const bool connected = pumpUntil(
        [&] {
            return servers.server1().clientCount() == 51 && servers.server2().clientCount() == 51
                && web.clientCount() == 201;
        },
        20000);
    std::printf("load: %d + %d TCP clients, %d WebSocket clients connected%s\n", servers.server1().clientCount(),
        servers.server2().clientCount(), web.clientCount(), connected ? "" : " (not all!)");
    pump(200);
    for (TcpClient &c : led)
        c.bytes = 0;
    for (TcpClient &c : page)
        c.pages = 0;
    const qint64 seqStart = web.seq();
    for (WsClient &c : phones)
        c.seqs.clear();
    std::vector<double> loaded;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < loadPasses; ++i) {
        timer.start();
        hub.beginBatch();
        passes.processPass(nextPass());
        hub.endBatch();
        loaded.push_back(double(timer.nsecsElapsed()) / 1e6);
        // The next pass comes after the line's time for one reply.
        pump(5);
    }
    const qint64 seqEnd = web.seq();
    pumpUntil(
        [&] {
            for (const WsClient &c : phones)
                if (c.seqs.isEmpty() || c.seqs.last() != seqEnd)
                    return false;
            for (const TcpClient &c : led)
                if (c.bytes < qint64(loadPasses) * TLedZnackaData::kSize)
                    return false;
            return true;
        },
        30000);
    print("one handled pass under load (50 + 50 TCP, 200 phones)", figures(loaded));
    int ledComplete = 0, pageComplete = 0, phonesComplete = 0;
    for (const TcpClient &c : led)
        ledComplete += c.bytes == qint64(loadPasses) * TLedZnackaData::kSize ? 1 : 0;
    for (const TcpClient &c : page)
        pageComplete += c.pages == loadPasses ? 1 : 0;
    // The web process takes the newest race when it has read the last one: a phone may skip a
    // push, never get one out of order, and ends with the last.
    qsizetype fewest = loadPasses, most = 0;
    for (const WsClient &c : phones) {
        bool ordered = !c.seqs.isEmpty() && c.seqs.last() == seqEnd;
        for (int i = 1; ordered && i < c.seqs.size(); ++i)
            ordered = c.seqs[i] > c.seqs[i - 1];
        phonesComplete += ordered ? 1 : 0;
        fewest = std::min(fewest, c.seqs.size());
        most = std::max(most, c.seqs.size());
    }
    std::printf("every push received: LED %d/%zu, page %d/%zu; phones in order with the last push %d/%zu, each "
                "got %lld to %lld of %lld pushes for %d passes\n",
        ledComplete, led.size(), pageComplete, page.size(), phonesComplete, phones.size(), (long long)fewest,
        (long long)most, (long long)(seqEnd - seqStart), loadPasses);
    std::printf("(%d passes in %.1f s)\n", loadPasses, double(wall.elapsed()) / 1000.0);
    // The stuck readers: pushes go on until each server has cut its stuck client (the kernel's
    // socket buffers take their share before the 1 MiB cap of the program is reached).
    // Between pushes the event loop runs, as between passes, so the healthy clients keep up.
    const auto cutAfter = [&](const std::function<int()> &count, int healthy, const std::function<void()> &push,
                              int limit, int pushesPerTurn) {
        int pushes = 0;
        while (count() > healthy && pushes < limit) {
            push();
            ++pushes;
            if (pushes % pushesPerTurn == 0) {
                pump(2);
                servers.supervise();
            }
        }
        pump(50);
        return count() == healthy ? pushes : -1;
    };
    const int cut1 = cutAfter([&] { return servers.server1().clientCount(); }, 50,
        [&] { servers.pushLed(TLedZnackaData::Running); }, 100000, 20);
    const int cut2 = cutAfter([&] { return servers.server2().clientCount(); }, 50, [&] { servers.pushWeb(); }, 5000, 1);
    const int cutWeb = cutAfter([&] { return web.clientCount(); }, 200, [&] { web.pushNow(); }, 5000, 1);
    std::printf("stuck reader cut after more pushes (0: cut during the load run, -1: not cut): server 1 %d, server 2 "
                "%d, web %d; healthy clients "
                "left %d, %d, %d\n",
        cut1, cut2, cutWeb, servers.server1().clientCount(), servers.server2().clientCount(), web.clientCount());
    std::printf("error log: %s\n",
        qPrintable(servers.server2().errorLog.isEmpty() ? QString() : servers.server2().errorLog.last()));

    // 3. Connect/close cycles: nothing may stay behind.
    led.clear();
    page.clear();
    phones.clear();
    stuck1.abort();
    stuck2.abort();
    stuckWs.abort();
    pumpUntil(
        [&] {
            return servers.server1().clientCount() == 0 && servers.server2().clientCount() == 0
                && web.clientCount() == 0;
        },
        10000);
    pump(300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int filesIdle = openFiles();
    constexpr int kCycles = 10000;
    int filesBefore = 0;
    long rssBefore = 0;
    // The first 1000 cycles warm up the allocator; the figures are taken after them.
    for (int i = -1000; i < kCycles; ++i) {
        if (i == 0) {
            filesBefore = openFiles();
            rssBefore = rssKb();
        }
        QTcpSocket s;
        const int which = i % 3;
        const int port = which == 0 ? settings.ed_tcp_port : which == 1 ? settings.ed_tcp_port2 : webPort;
        s.connectToHost(QHostAddress::LocalHost, quint16(port));
        s.waitForConnected(1000);
        if (which < 2)
            s.write("?");
        s.flush();
        s.abort();
        if (i % 50 == 0) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The program's supervision runs every second.
        if (i % 500 == 0)
            servers.supervise();
    }
    pumpUntil(
        [&] {
            return servers.server1().clientCount() == 0 && servers.server2().clientCount() == 0
                && web.clientCount() == 0;
        },
        20000);
    pump(500);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    servers.supervise();
    std::printf("%d connect/close cycles: open files %d with no client, %d after 1000 warm-up cycles, %d after all; "
                "RSS %ld kB -> %ld kB\n",
        kCycles, filesIdle, filesBefore, openFiles(), rssBefore, rssKb());
    Clock::install(nullptr);
    return 0;
}
