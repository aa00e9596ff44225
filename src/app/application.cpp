#include "app/application.h"

#include "app/demo.h"
#include "app/displaycheck.h"
#include "app/firststart.h"
#include "app/laporaapp.h"
#include "app/scenegraph.h"
#include "common/filebudget.h"
#include "common/instancelock.h"
#include "common/logfile.h"
#include "common/paths.h"
#include "common/prompt.h"
#include "common/temporarydataroot.h"
#include "common/ui/messageboxprompt.h"
#include "display/ui/tf_hlavni.h"
#include "lapora_version.h"
#include "settings/programsettings.h"
#include "settings/ui/settingswindow.h"
#include "web/livewebprocess.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <memory>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcStart, "lapora.app")

namespace {

// Set when a termination signal came before the event loop ran: exec() would not see the quit.
bool g_terminationRequested = false;

#ifdef Q_OS_UNIX
// The handler writes a byte into this pipe; the event loop reads it. A pipe, not a socket pair:
// its end is polled on every turn of the event loop, and a pipe is the cheaper one to poll.
int g_signalPipe[2] = { -1, -1 };

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

bool openSignalPipe()
{
    if (::pipe(g_signalPipe) != 0)
        return false;
    for (const int fd : g_signalPipe) {
        // Non-blocking: a handler never waits on a full pipe (one byte is enough to quit).
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

// SIGTERM and SIGINT (a service manager, a shutdown, Ctrl+C) end the program as closing the window
// does: the event loop returns and everything is closed in order, the demo's data root removed.
// A race that runs stays in its backup and is restored at the next start, as after a crash.
void quitOnTerminationSignals(QObject *context)
{
    if (!openSignalPipe())
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[0], &byte, 1);
        qCInfo(lcStart) << "termination signal received, quitting";
        g_terminationRequested = true;
        // exit(), not quit(): quit() first asks every window to close, and the main window
        // refuses while a race runs, so the signal would be lost.
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}
#endif

QString settingsFileText(const QString &path)
{
    return QFileInfo::exists(path) ? path : path + QStringLiteral(" (missing, defaults)");
}

// The first line of every run in the log: what ran, on which data, with which line to the track.
QString startLine(const CommandLineOptions &options)
{
    QString device;
    if (options.demo) {
        device = QStringLiteral("simulated track");
    } else {
        device = readProgramSettings(Paths::programIni()).ed_FTDI_popis;
        device = device.isEmpty() ? QStringLiteral("not set") : QLatin1Char('"') + device + QLatin1Char('"');
    }
    QStringList modes;
    if (options.demo)
        modes.append(QStringLiteral("demo"));
    if (options.unattended)
        modes.append(QStringLiteral("unattended"));
    return QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
        + QStringLiteral(" started (pid ") + QString::number(QCoreApplication::applicationPid())
        + (modes.isEmpty() ? QString() : QStringLiteral(", ") + modes.join(QStringLiteral(", ")))
        + QStringLiteral("); data root ") + Paths::root() + QStringLiteral("; settings ")
        + settingsFileText(Paths::programIni()) + QStringLiteral(", ") + settingsFileText(Paths::trackIni())
        + QStringLiteral(", ") + settingsFileText(Paths::hwIni()) + QStringLiteral("; serial device ") + device;
}

} // namespace

CommandLineOptions LaporaApplication::parseOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lapora – časomíra pro motokárové tratě"));
    parser.addHelpOption();
    // "Lapora 3.59.0": the name and version set on the application object.
    parser.addVersionOption();
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"), QStringLiteral("Datová složka programu."), QStringLiteral("DIR"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Simulovaná trať (bez hardware)."));
    const QCommandLineOption unattended(
        QStringLiteral("unattended"), QStringLiteral("Dotazy zapisovat do logu a brát výchozí odpověď."));
    // Read before the application object exists (DisplayCheck); listed here for --help.
    const QCommandLineOption virtualDisplay(
        QStringLiteral("virtual-display"), QStringLiteral("Bez obrazovky spustit na virtuální obrazovce (xvfb-run)."));
    parser.addOptions({ dataDir, demo, unattended, virtualDisplay });
    parser.process(arguments);
    CommandLineOptions o;
    o.dataDir = parser.value(dataDir);
    o.demo = parser.isSet(demo);
    o.unattended = parser.isSet(unattended);
    return o;
}

int LaporaApplication::run(int argc, char *argv[])
{
    // Without a display Qt's platform plugin would abort the process: decide first.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments.append(QString::fromLocal8Bit(argv[i]));
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    DisplayCheck::Plan display = DisplayCheck::plan(rawArguments, QProcessEnvironment::systemEnvironment(), xvfbRun);
    if (display.mode == DisplayCheck::Mode::VirtualDisplay) {
        const QString error = DisplayCheck::execUnderVirtualDisplay(xvfbRun, rawArguments);
        // Still here: xvfb-run could not be started; the same rules as without it.
        std::fprintf(stderr, "%s\n", qUtf8Printable(xvfbRun + QStringLiteral(": ") + error));
        display = DisplayCheck::plan(rawArguments, QProcessEnvironment::systemEnvironment(), xvfbRun);
    }
    if (!display.message.isEmpty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(display.message));
        std::fflush(stderr);
    }
    if (display.mode == DisplayCheck::Mode::NoScreen)
        return 1;
    if (display.mode == DisplayCheck::Mode::Offscreen)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else if (display.mode == DisplayCheck::Mode::ScreenIfReachable)
        qputenv("QT_QPA_PLATFORM", DisplayCheck::kX11OrOffscreen);

    // The browser views of the HTML monitor windows need this before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#ifdef Q_OS_UNIX
    // As root the browser engine refuses to start its sandbox and ends the program. The monitor
    // windows show only the program's own pages, so as root they go without it.
    const bool unsandboxed = ::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX");
    if (unsandboxed)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    // The race path's files and the servers' clients share one budget of descriptors: take all the
    // system allows; the servers leave the top FileBudget::kReserve of it to the race path.
    const qint64 openFileLimit = FileBudget::raiseOpenFileLimit();
    QApplication app(argc, argv);
    if (display.mode == DisplayCheck::Mode::ScreenIfReachable) {
        // The list was for this start only; the programs started from here see the platform
        // this one runs on, as they would have without the list.
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            qunsetenv("QT_QPA_PLATFORM");
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            display = DisplayCheck::unreachable(rawArguments, QProcessEnvironment::systemEnvironment());
            if (!display.message.isEmpty()) {
                std::fprintf(stderr, "%s\n", qUtf8Printable(display.message));
                std::fflush(stderr);
            }
            if (display.mode == DisplayCheck::Mode::NoScreen)
                return 1;
        }
    }
    const bool headless = display.mode == DisplayCheck::Mode::Offscreen;
    if (!headless && QGuiApplication::platformName() != QLatin1String("offscreen"))
        SceneGraph::chooseRenderer();
    QApplication::setApplicationName(QStringLiteral("Lapora"));
    QApplication::setApplicationVersion(QStringLiteral(LAPORA_VERSION));
    // The installed desktop entry: the desktop shows its name and icon for the program's windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("cz.lapora.Lapora"));
#ifdef Q_OS_UNIX
    quitOnTerminationSignals(&app);
#endif
    CommandLineOptions options = parseOptions(QApplication::arguments());
    // Without a screen nobody can answer a message box: each goes to the log with its default.
    if (headless)
        options.unattended = true;

    std::unique_ptr<Prompt> prompt;
    if (options.unattended)
        prompt = std::make_unique<UnattendedPrompt>();
    else
        prompt = std::make_unique<MessageBoxPrompt>();
    Prompt::install(prompt.get());

    // The demo runs on a data root of its own that disappears when it ends; those of demos that
    // were killed go now.
    std::unique_ptr<TemporaryDataRoot> demoRoot;
    QStringList staleDemoRoots;
    QString root = Paths::resolveRoot(options.dataDir);
    // An installed program on a machine without settings: the demo track, or the hardware page
    // once the console is up.
    bool openHardwarePage = false;
    if (FirstStart::applies(QCoreApplication::applicationDirPath(), options.demo, !options.dataDir.isEmpty(), root)) {
        if (FirstStart::ask() == FirstStart::Choice::Demo)
            options.demo = true;
        else
            openHardwarePage = !options.unattended;
    }
    if (options.demo && options.dataDir.isEmpty()) {
        staleDemoRoots = TemporaryDataRoot::removeStale(QDir::tempPath());
        demoRoot = std::make_unique<TemporaryDataRoot>(QDir::tempPath());
        if (!demoRoot->isValid()) {
            Prompt::message(QStringLiteral("Dočasnou datovou složku pro ukázku nelze vytvořit v ") + QDir::tempPath()
                    + QStringLiteral(": ") + demoRoot->errorString(),
                QStringLiteral("Chyba"), Prompt::Icon::Error);
            Prompt::install(nullptr);
            return 1;
        }
        root = demoRoot->path();
    }
    Paths::init(root);

    // One program per data root: a second one would poll the same line and write the same
    // tables. A lock that cannot be made at all is said as such, not as a second program.
    InstanceLock lock(Paths::root() + QStringLiteral("lapora.lock"));
    switch (lock.tryLock()) {
    case InstanceLock::Result::Taken:
        break;
    case InstanceLock::Result::HeldByAnother:
        Prompt::message(lock.message(), QStringLiteral("Pozor"), Prompt::Icon::Warning);
        Prompt::install(nullptr);
        return 1;
    case InstanceLock::Result::CannotCreate:
        Prompt::message(lock.message(), QStringLiteral("Chyba"), Prompt::Icon::Error);
        Prompt::install(nullptr);
        return 1;
    }

    // From here on every message goes to the data root's log as well as to standard error.
    LogFile log(Paths::logFile());
    LogFile::install(&log);
    if (options.demo)
        Demo::prepareDataRoot();
    qCInfo(lcStart).noquote() << startLine(options);
    qCInfo(lcStart) << "open files limit:" << openFileLimit;
    for (const QString &stale : std::as_const(staleDemoRoots))
        qCInfo(lcStart).noquote() << "removed the data root of a demo that did not end:" << stale;
#ifdef Q_OS_UNIX
    if (unsandboxed)
        qCWarning(lcStart) << "running as root: the monitor windows' browser engine runs without its sandbox";
#endif

    int rc = 0;
    {
        LaporaApp::Options appOptions;
        appOptions.demo = options.demo;
        LaporaApp lapora(appOptions);
        lapora.start();
        if (headless) {
            // Without windows the demo is watched through the live results page.
            QString address;
            if (options.demo) {
                // The addresses a phone on the same network opens.
                if (lapora.startWebServer())
                    address = LiveWebProcess::pageAddresses(lapora.webServer().port()).join(QStringLiteral(", "));
                else
                    qCWarning(lcStart).noquote()
                        << "the live results server cannot listen:" << lapora.webServer().lastError();
            }
            const QString line = DisplayCheck::headlessLine(Paths::root(), address);
            qCInfo(lcStart).noquote() << line;
            std::fprintf(stdout, "%s\n", qUtf8Printable(line));
            std::fflush(stdout);
        }
        if (openHardwarePage) {
            // Modal: opened from the event loop, so that the console is shown behind it.
            QTimer::singleShot(0, &lapora.mainWindow(),
                [&lapora] { lapora.mainWindow().openSettings(int(SettingsWindow::Page::Hardware)); });
        }
        if (!g_terminationRequested)
            rc = QApplication::exec();
    }
    qCInfo(lcStart) << "exit, code" << rc;
    LogFile::install(nullptr);
    Prompt::install(nullptr);
    return rc;
}
