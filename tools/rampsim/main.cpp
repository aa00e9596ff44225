// lapora-rampsim: ramps 1-4 and the relay board of a go-kart track on a pseudo-terminal.
// Prints the device path to put into "FTDI popis:" and then serves the requests of the program.

#include "sim/ptytrack.h"

#include "common/clock.h"
#include "common/timetext.h"
#include "lapora_version.h"
#include "sim/simulatorconfig.h"

#include "ramp/rampframes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Quitting makes app.exec return, so main still removes the --link path before exiting.
void quitOnSignal(int)
{
    QCoreApplication::quit();
}

// "1,3" marks ramps 1 and 3. A number outside 1-4, or a non-number (read as 0), clears ok, but the
// valid ones are still marked. Empty parts are skipped, so an empty list yields no ramps and ok
// stays true.
std::array<bool, 4> parseRamps(const QString &text, bool *ok)
{
    std::array<bool, 4> present {};
    *ok = true;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const int n = part.trimmed().toInt();
        if (n < 1 || n > 4)
            *ok = false;
        else
            present[n - 1] = true;
    }
    return present;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lapora-rampsim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LAPORA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated ramps and relay board on a pseudo-terminal. Put the printed device path into "
                       "\"FTDI popis:\". Commands on standard input: start, stop, stopbt, in4 (relay inputs held "
                       "for one second), pass RAMP KART, status RAMP BITS, quit."));
    parser.addHelpOption();
    // Only the long form: -v is --verbose here.
    const QCommandLineOption version("version", "Displays version information.");
    const QCommandLineOption karts({ "k", "karts" }, "Karts on the track (0-99).", "N", "8");
    const QCommandLineOption lap("lap-ms", "Typical lap time in ms.", "MS", "42000");
    const QCommandLineOption spread("spread-ms", "How much karts and laps differ, in ms.", "MS", "1500");
    const QCommandLineOption pit("pit", "Karts call at the PIT lane (ramp 2 in, ramp 3 out).");
    const QCommandLineOption ramps("ramps", "Ramps that answer, e.g. 1,2,3.", "LIST", "1,2,3");
    const QCommandLineOption noRelay("no-relay", "No relay board on the line.");
    const QCommandLineOption seed("seed", "Seed of the kart model.", "N", "1");
    const QCommandLineOption clocksSet("clocks-set",
        "The ramps' clocks run on this computer's time from the start, as set by an earlier run "
        "(otherwise they count from 1.1.2000 until the program sets them).");
    const QCommandLineOption link("link",
        "Also make PATH a symbolic link to the device, so that the same "
        "setting finds the simulator after a restart.",
        "PATH");
    const QCommandLineOption verbose({ "v", "verbose" }, "Print every request and reply.");
    const QCommandLineOption slowLaps(
        "slow-laps", "Percent of laps a few seconds slower (spins, traffic).", "PERCENT", "4");
    const QCommandLineOption startGap(
        "start-gap-ms", "How far apart the karts first cross the lap ramp.", "MS", "1500");
    const QCommandLineOption passLog(
        "pass-log", "Append every pass a ramp stores to FILE: ramp kart ms-since-epoch.", "FILE");
    const QCommandLineOption killPidFile("kill-pid-file",
        "Crash testing: kill (SIGKILL) the process whose number FILE holds at the moment --kill-when names, then "
        "empty FILE. Write a number into FILE to arm it again.",
        "FILE");
    const QCommandLineOption killWhen("kill-when",
        "batch: when a ramp hands out a new batch of at least --kill-min-batch passes at register 31000 "
        "(after --kill-delay-ms); ack: when such a batch is dropped because the next read came at the other register.",
        "batch|ack", "batch");
    const QCommandLineOption killDelay("kill-delay-ms",
        "With --kill-when batch: ms after the batch is handed out; MIN-MAX for a random moment. 0 kills before "
        "the reply leaves.",
        "MS", "0");
    const QCommandLineOption killMinBatch("kill-min-batch", "Smallest batch that triggers the kill.", "N", "10");
    parser.addOptions({ karts, lap, spread, pit, ramps, noRelay, seed, link, verbose, slowLaps, startGap, passLog,
        killPidFile, killWhen, killDelay, killMinBatch, clocksSet, version });
    parser.process(app);
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qUtf8Printable(QCoreApplication::applicationName()),
            qUtf8Printable(QCoreApplication::applicationVersion()));
        return 0;
    }

    SimulatorConfig config;
    bool ok = true;
    config.rampPresent = parseRamps(parser.value(ramps), &ok);
    // Values are clamped rather than rejected: 0-99 karts, laps of at least 5000 ms, spread and
    // start gap at least 0, slow laps 0-100 percent.
    config.karts = qBound(0, parser.value(karts).toInt(), 99);
    config.lapTimeMs = qMax(5000, parser.value(lap).toInt());
    config.spreadMs = qMax(0, parser.value(spread).toInt());
    config.pitLane = parser.isSet(pit);
    config.relayPresent = !parser.isSet(noRelay);
    config.clocksSet = parser.isSet(clocksSet);
    config.seed = parser.value(seed).toUInt();
    config.slowLapPercent = qBound(0, parser.value(slowLaps).toInt(), 100);
    config.startGapMs = qMax(0, parser.value(startGap).toInt());
    // The ramp list is checked only after the config is filled in, so the error message concerns
    // --ramps alone.
    if (!ok) {
        std::fprintf(stderr, "lapora-rampsim: --ramps takes numbers 1 to 4\n");
        return 2;
    }

    PtyTrack track(config);
    QString error;
    if (!track.start(&error)) {
        std::fprintf(stderr, "lapora-rampsim: cannot create a pseudo-terminal: %s\n", qPrintable(error));
        return 1;
    }
    QString linkPath;
    if (parser.isSet(link)) {
        linkPath = parser.value(link);
        // QFile::link does not replace an existing path, so a leftover link has to be removed
        // first.
        QFile::remove(linkPath); // an older link of a previous run
        if (!QFile::link(track.devicePath(), linkPath)) {
            std::fprintf(stderr, "lapora-rampsim: cannot create the link %s\n", qPrintable(linkPath));
            linkPath.clear();
        }
    }
    // The device path comes alone on the first line so that a script can read it; the flush
    // matters when stdout is a pipe.
    std::printf("%s\n", qPrintable(track.devicePath()));
    if (!linkPath.isEmpty())
        std::printf("link: %s\n", qPrintable(linkPath));
    std::fflush(stdout);

    // Every stored pass, for a test that checks the stored race lap by lap.
    std::unique_ptr<QFile> passLogFile;
    if (parser.isSet(passLog)) {
        passLogFile = std::make_unique<QFile>(parser.value(passLog));
        if (!passLogFile->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            std::fprintf(stderr, "lapora-rampsim: cannot write %s\n", qPrintable(passLogFile->fileName()));
            return 1;
        }
        // Subtracting the Unix epoch's day count, in ms, turns the simulator's stamp into ms since
        // the Unix epoch; the file lives until main returns, after the event loop.
        track.simulator().setPassObserver([&passLogFile](int ramp, int kart, lapora::DateTimeMs stamp) {
            passLogFile->write(QByteArray::number(ramp) + ' ' + QByteArray::number(kart) + ' '
                + QByteArray::number(stamp - lapora::kUnixEpochDay * lapora::kMsPerDay) + '\n');
            passLogFile->flush();
        });
    }

    // Crash testing: kill the program at a chosen moment of a batch.
    if (parser.isSet(killPidFile)) {
        const QString pidFile = parser.value(killPidFile);
        // Any value other than "ack" selects batch mode.
        const bool onAck = parser.value(killWhen) == u"ack";
        const int minBatch = qMax(1, parser.value(killMinBatch).toInt());
        // "200-800" gives 200 to 800 and "300" gives 300 to 300; a maximum below the minimum is
        // raised to it.
        const QStringList delays = parser.value(killDelay).split(u'-');
        const int delayMin = qMax(0, delays.value(0).toInt());
        const int delayMax = qMax(delayMin, delays.value(1, delays.value(0)).toInt());
        // The file is emptied before the kill, so each number written arms exactly one kill; a
        // missing file or a number of zero or less does nothing.
        auto killNow = [pidFile](const QString &what) {
            QFile file(pidFile);
            if (!file.open(QIODevice::ReadWrite))
                return;
            const qint64 pid = file.readAll().trimmed().toLongLong();
            file.resize(0);
            if (pid <= 0)
                return;
            ::kill(pid_t(pid), SIGKILL);
            std::printf("killed %lld %s\n", pid, qPrintable(what));
            std::fflush(stdout);
        };
        track.simulator().setReadObserver([=](const TrackSimulator::ReadEvent &e) {
            // Only reads that hand out a new batch can trigger a kill.
            if (!e.newBatch)
                return;
            if (onAck) {
                // Ack mode fires when a big enough batch was dropped and the register of that
                // dropped batch was the odd one.
                if (e.droppedSize >= minBatch && e.droppedRegister == RampFrames::kRampRegisterOdd)
                    killNow(QStringLiteral("at the read after a batch of %1 at 31000").arg(e.droppedSize));
                return;
            }
            if (e.batchSize < minBatch || e.reg != RampFrames::kRampRegisterOdd)
                return;
            // bounded(n) returns 0 to n-1, so the delay falls between delayMin and delayMax
            // inclusive.
            const int delay = delayMin + int(QRandomGenerator::global()->bounded(delayMax - delayMin + 1));
            const QString what = QStringLiteral("%1 ms after a batch of %2 at 31000").arg(delay).arg(e.batchSize);
            if (delay == 0)
                killNow(what);
            else
                QTimer::singleShot(delay, Qt::PreciseTimer, [killNow, what] { killNow(what); });
        });
    }

    const bool isVerbose = parser.isSet(verbose);
    track.setVerbose(isVerbose);
    QObject::connect(
        &track, &PtyTrack::requestHandled, [isVerbose](const QByteArray &request, const QByteArray &reply) {
            if (isVerbose)
                std::printf("> %s\n< %s\n", request.toHex(' ').constData(), reply.toHex(' ').constData());
            std::fflush(stdout);
        });

    // Report what the relay outputs do.
    quint8 shownOutputs = 0xFF;
    // shownOutputs starts at 0xFF so the first tick always prints the state; it then polls every
    // 200 ms and prints only on a change (bit 0 semafor, bit 1 majak).
    QTimer outputs;
    QObject::connect(&outputs, &QTimer::timeout, [&] {
        const auto &relay = track.simulator().relay();
        if (relay.outputs != shownOutputs) {
            shownOutputs = relay.outputs;
            std::printf(
                "semafor %s, majak %s\n", (relay.outputs & 1) ? "ON" : "off", (relay.outputs & 2) ? "ON" : "off");
            std::fflush(stdout);
        }
    });
    outputs.start(200);

    // Commands from standard input.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QTimer releaseInputs;
    releaseInputs.setSingleShot(true);
    // Inputs drop back to 0 one second after a relay command, and a new command restarts that
    // second.
    QObject::connect(&releaseInputs, &QTimer::timeout, [&] { track.simulator().setRelayInputs(0); });
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[256];
        // At most 255 bytes per read; several lines read together are joined into one list of
        // words, and only the first word picks the command.
        const ssize_t got = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (got <= 0) {
            input.setEnabled(false); // standard input closed: keep serving
            return;
        }
        const QStringList words = QString::fromLocal8Bit(line, int(got)).simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            return;
        const QString cmd = words.first().toLower();
        // start, stop, stopbt and in4 map to input bits 1, 2, 4 and 8; 0 means the word is not a
        // relay command.
        const int bit = cmd == u"start" ? 1 : cmd == u"stop" ? 2 : cmd == u"stopbt" ? 4 : cmd == u"in4" ? 8 : 0;
        if (bit) {
            track.simulator().setRelayInputs(quint8(bit));
            releaseInputs.start(1000);
        } else if (cmd == u"pass" && words.size() == 3) {
            // A ramp or kart that is not a number is passed on as 0.
            track.simulator().addPass(words[1].toInt(), words[2].toInt(), Clock::now());
        } else if (cmd == u"status" && words.size() == 3) {
            const int ramp = words[1].toInt();
            if (ramp >= 1 && ramp <= 4)
                track.simulator().setStatusBits(ramp, quint8(words[2].toInt(nullptr, 0)));
        } else if (cmd == u"quit") {
            QCoreApplication::quit();
        } else {
            std::printf("commands: start, stop, stopbt, in4, pass RAMP KART, status RAMP BITS, quit\n");
            std::fflush(stdout);
        }
    });

    // SIGINT and SIGTERM end the event loop the same way as the quit command.
    std::signal(SIGINT, quitOnSignal);
    std::signal(SIGTERM, quitOnSignal);
    const int rc = app.exec();
    // The link is removed after the event loop so that it does not point at a pseudo-terminal that
    // no longer exists.
    if (!linkPath.isEmpty())
        QFile::remove(linkPath);
    return rc;
}
