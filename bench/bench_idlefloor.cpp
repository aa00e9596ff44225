// The floor for the idle figures of bench/idle_cpu.sh, which runs this beside the program at the
// program's own wake-up rate, so that its CPU figure can be read against what waking up alone
// costs on the machine at hand (on a virtual machine that varies by a factor of two from hour to
// hour).
//
//   bench_idlefloor [--window] RATE         a bare Qt event loop woken RATE times a second by a
//                                           precise timer that does nothing
//   bench_idlefloor [--window] --link PATH  the idle link's dialogue with the simulated track and
//                                           nothing else: ramps 1-3 and the relay board asked in
//                                           turn, each request 50 ms after the last reply (100 ms
//                                           past the inactive ramp 4), each reply read and dropped:
//                                           the floor of the wake-ups and the serial input and
//                                           output together
//
// --window makes it a widgets program with a window of the main window's size shown, as the
// program is: a GUI event loop costs more per wake-up than a plain one. Runs until killed.
#include "ramp/rampframes.h"

#include <QApplication>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

int bareLoop(QCoreApplication &app, double rate)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [] {});
    timer.start(qMax(1, qRound(1000.0 / rate)));
    return app.exec();
}

#ifdef Q_OS_UNIX
int linkDialogue(QCoreApplication &app, const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "cannot open %s\n", path.constData());
        return 1;
    }
    termios tio = {};
    if (::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    constexpr std::array<quint8, 4> kDevices = { 1, 2, 3, 5 };
    std::array<quint8, 4> replies = {};
    size_t next = 0;
    QTimer send;
    send.setTimerType(Qt::PreciseTimer);
    send.setSingleShot(true);
    QObject::connect(&send, &QTimer::timeout, [&] {
        const quint8 device = kDevices[next];
        const QByteArray frame
            = device == 5 ? RampFrames::relayPoll(device) : RampFrames::rampRead(device, replies[next]);
        [[maybe_unused]] const ssize_t written = ::write(fd, frame.constData(), size_t(frame.size()));
        send.start(500); // no reply: the next device anyway
    });
    QSocketNotifier readable(fd, QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, [&] {
        char buffer[512];
        if (::read(fd, buffer, sizeof buffer) <= 0)
            return;
        ++replies[next];
        // After ramp 3 the inactive ramp 4's slot passes in the same wait.
        send.start(kDevices[next] == 3 ? 100 : 50);
        next = (next + 1) % kDevices.size();
    });
    send.start(50);
    return app.exec();
}
#endif

int run(QCoreApplication &app, const QStringList &args)
{
#ifdef Q_OS_UNIX
    if (args.size() == 2 && args[0] == QLatin1String("--link"))
        return linkDialogue(app, args[1].toLocal8Bit());
#endif
    const double rate = args.size() == 1 ? args[0].toDouble() : 0;
    if (rate <= 0 || rate > 1000) {
        std::fprintf(stderr, "usage: bench_idlefloor [--window] RATE | [--window] --link PATH\n");
        return 2;
    }
    return bareLoop(app, rate);
}

} // namespace

int main(int argc, char **argv)
{
    const bool window = argc > 1 && QByteArray(argv[1]) == "--window";
    if (!window) {
        QCoreApplication app(argc, argv);
        return run(app, app.arguments().mid(1));
    }
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Lapora"));
    label.resize(1316, 768);
    label.show();
    return run(app, app.arguments().mid(2));
}
