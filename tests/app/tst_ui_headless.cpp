/*
 * Covers the program on a machine without a display, first in-process and then as a child process.
 * plan, headlessLine and the option filter of DisplayCheck are called directly with made-up
 * arguments, environments and xvfb-run paths. The other slots start the built executable
 * (LAPORA_EXECUTABLE) with an environment from noDisplay. They read its first output line, its
 * standard error, its log and the running-race backup database. stop ends each child that keeps
 * running, so no child outlives its test.
 */
#include "app/displaycheck.h"
#include "common/lanaddresses.h"
#include "lapora_version.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The program on a machine without a display: a server, a container, a shell over ssh.
class HeadlessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plan_data();
    void plan();
    void headlessLine();
    void demoRunsWithoutDisplay();
    void consoleWithoutDisplayExplains();
    void versionAndHelpWithoutDisplay();
    void displayWithoutServer_data();
    void displayWithoutServer();
    void virtualDisplay();

private:
    // The test's own environment without any display or platform choice.
    static QProcessEnvironment noDisplay(const QString &tmp)
    {
        // Starting from the test's own environment keeps PATH and the rest, while each display and
        // platform variable, the data-home variable and the virtual-display marker are removed.
        // The child's choice then depends only on what each slot adds.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name :
            { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LAPORA_HOME", DisplayCheck::kVirtualDisplayMarker })
            env.remove(QLatin1String(name));
        // Temporary and runtime files of the child go into the test's temporary folder and vanish
        // with it.
        env.insert(QStringLiteral("TMPDIR"), tmp);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp);
        return env;
    }
    static QString readText(const QString &path)
    {
        QFile file(path);
        // An unreadable or not yet existing file gives an empty string, so a poll for a log line
        // simply finds no match yet.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Rows in the running-race backup's pass tables (R<RaceId>), read beside the running program.
    static int backedUpPasses(const QString &database)
    {
        // A backup the program has not made yet counts as zero, so the polling loop may start
        // right away.
        if (!QFileInfo::exists(database))
            return 0;
        int rows = 0;
        {
            // A named connection leaves any default connection alone. The inner block destroys db
            // before removeDatabase, because Qt wants no live handle to a connection it removes.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            db.setDatabaseName(database);
            // Read-only, so peeking never writes to the database the running program uses.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open()) {
                QSqlQuery tables(db);
                QStringList names;
                // GLOB 'R[0-9]*' takes tables named R followed by a digit, such as R12, and skips
                // every other table.
                tables.exec(
                    QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name GLOB 'R[0-9]*'"));
                while (tables.next())
                    names.append(tables.value(0).toString());
                for (const QString &name : std::as_const(names)) {
                    QSqlQuery count(db);
                    // The table name is quoted as an identifier. A table whose count fails adds
                    // nothing rather than failing the peek.
                    if (count.exec(QStringLiteral("SELECT COUNT(*) FROM \"") + name + QStringLiteral("\""))
                        && count.next())
                        rows += count.value(0).toInt();
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        return rows;
    }
    // What the program wrote on standard output up to its first line end (a minute at most).
    static QByteArray firstLine(QProcess &process)
    {
        QElapsedTimer waited;
        waited.start();
        QByteArray out;
        // The loop ends at the first newline, when the process stops, or after 60000 ms. Each wait
        // lasts at most 200 ms, so an exit is noticed quickly. The result may hold more than one
        // line, or a partial one on timeout, and callers check its content.
        while (!out.contains('\n') && process.state() == QProcess::Running && waited.elapsed() < 60000) {
            process.waitForReadyRead(200);
            out += process.readAllStandardOutput();
        }
        return out;
    }
    static bool stop(QProcess &process)
    {
        // On Unix terminate sends SIGTERM. The result is true only for a normal exit with code 0
        // within 30 s. Otherwise the child is killed and the result is false.
        process.terminate();
        if (process.waitForFinished(30000))
            return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
};

// Each row gives the command line with the program name first, extra environment as NAME=value
// pairs, whether xvfb-run is found, the expected mode, and a fragment the message must contain,
// where empty means no message at all.
void HeadlessTest::plan_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("xvfbInstalled");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");

    const int screen = int(DisplayCheck::Mode::Screen);
    const int screenIfReachable = int(DisplayCheck::Mode::ScreenIfReachable);
    const int offscreen = int(DisplayCheck::Mode::Offscreen);
    const int virtualDisplay = int(DisplayCheck::Mode::VirtualDisplay);
    const int noScreen = int(DisplayCheck::Mode::NoScreen);
    const QStringList demo = { QStringLiteral("lapora"), QStringLiteral("--demo") };
    const QStringList console
        = { QStringLiteral("lapora"), QStringLiteral("--data-dir"), QStringLiteral("/srv/lapora") };
    const QStringList demoVirtual = demo + QStringList { QStringLiteral("--virtual-display") };
    const QStringList consoleVirtual = console + QStringList { QStringLiteral("--virtual-display") };

    // Only an X11 display alone gives ScreenIfReachable. Wayland, or a platform named in the
    // environment or on the command line, gives Screen. The next row shows that an existing
    // display wins over --virtual-display.
    QTest::newRow("X11 display") << demo << QStringList { QStringLiteral("DISPLAY=:0") } << true << screenIfReachable
                                 << QString();
    QTest::newRow("Wayland display") << console << QStringList { QStringLiteral("WAYLAND_DISPLAY=wayland-0") } << false
                                     << screen << QString();
    QTest::newRow("display and --virtual-display")
        << consoleVirtual << QStringList { QStringLiteral("DISPLAY=:0") } << true << screenIfReachable << QString();
    QTest::newRow("X11 and Wayland display")
        << console << QStringList { QStringLiteral("DISPLAY=:0"), QStringLiteral("WAYLAND_DISPLAY=wayland-0") } << false
        << screen << QString();
    QTest::newRow("platform in the environment")
        << console << QStringList { QStringLiteral("QT_QPA_PLATFORM=offscreen") } << false << screen << QString();
    QTest::newRow("-platform on the command line")
        << (console + QStringList { QStringLiteral("-platform"), QStringLiteral("offscreen") }) << QStringList()
        << false << screen << QString();
    QTest::newRow("--platform on the command line")
        << (demo + QStringList { QStringLiteral("--platform"), QStringLiteral("minimal") }) << QStringList() << false
        << screen << QString();
    // An empty DISPLAY counts as no display, the same as an unset one.
    QTest::newRow("empty DISPLAY is no display")
        << demo << QStringList { QStringLiteral("DISPLAY=") } << false << offscreen << QString();
    QTest::newRow("demo without display") << demo << QStringList() << true << offscreen << QString();
    QTest::newRow("console without display")
        << console << QStringList() << true << noScreen << QStringLiteral("není nastaven DISPLAY ani WAYLAND_DISPLAY");
    // Only the --demo option makes a demo: a data folder named demo stays a console without a
    // screen, and the message points to --virtual-display.
    QTest::newRow("the word demo as a data folder")
        << QStringList { QStringLiteral("lapora"), QStringLiteral("--data-dir"), QStringLiteral("demo") }
        << QStringList() << true << noScreen << QStringLiteral("--virtual-display");
    QTest::newRow("help needs no screen") << QStringList { QStringLiteral("lapora"), QStringLiteral("--help") }
                                          << QStringList() << false << offscreen << QString();
    QTest::newRow("version needs no screen") << QStringList { QStringLiteral("lapora"), QStringLiteral("--version") }
                                             << QStringList() << false << offscreen << QString();
    QTest::newRow("virtual display asked") << consoleVirtual << QStringList() << true << virtualDisplay << QString();
    QTest::newRow("virtual display for the demo")
        << demoVirtual << QStringList() << true << virtualDisplay << QString();
    // Without xvfb-run, a virtual display falls back as if there were no display: offscreen for
    // the demo, no screen for the console. Both get a message naming the missing program.
    QTest::newRow("virtual display without xvfb-run, demo")
        << demoVirtual << QStringList() << false << offscreen << QStringLiteral("chybí program xvfb-run");
    QTest::newRow("virtual display without xvfb-run, console")
        << consoleVirtual << QStringList() << false << noScreen << QStringLiteral("chybí program xvfb-run");
    // With the marker variable already set, a second virtual display is not attempted: the demo
    // goes offscreen with a message.
    QTest::newRow("virtual display that did not come up")
        << demoVirtual << QStringList { QStringLiteral("LAPORA_VIRTUAL_DISPLAY=1") } << true << offscreen
        << QStringLiteral("se nespustila");
}

void HeadlessTest::plan()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(bool, xvfbInstalled);
    QFETCH(int, mode);
    QFETCH(QString, message);

    // An environment holding only PATH keeps the test machine's own display out of the plan. An
    // empty xvfb-run path stands for "not installed".
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin"));
    for (const QString &pair : std::as_const(environment))
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    const DisplayCheck::Plan plan
        = DisplayCheck::plan(arguments, env, xvfbInstalled ? QStringLiteral("/usr/bin/xvfb-run") : QString());
    QCOMPARE(int(plan.mode), mode);
    if (message.isEmpty())
        QCOMPARE(plan.message, QString());
    else
        QVERIFY2(plan.message.contains(message), qPrintable(plan.message));
}

void HeadlessTest::headlessLine()
{
    // With an empty second argument the live-results part is left out. The data path appears
    // exactly as passed, trailing slash included.
    QCOMPARE(DisplayCheck::headlessLine(QStringLiteral("/tmp/Lapora-x/"), QString()),
        QStringLiteral("Lapora běží bez obrazovky; data: /tmp/Lapora-x/"));
    QCOMPARE(DisplayCheck::headlessLine(QStringLiteral("/srv/lapora/"), QStringLiteral("http://localhost:8080/")),
        QStringLiteral("Lapora běží bez obrazovky; živé výsledky: http://localhost:8080/; data: /srv/lapora/"));
    // Only --virtual-display is dropped; the other arguments keep their order.
    QCOMPARE(DisplayCheck::withoutDisplayOptions(
                 { QStringLiteral("lapora"), QStringLiteral("--virtual-display"), QStringLiteral("--demo") }),
        QStringList({ QStringLiteral("lapora"), QStringLiteral("--demo") }));
}

void HeadlessTest::demoRunsWithoutDisplay()
{
    QTemporaryDir tmp;
    // A space in the data path checks that the path reaches the program as one argument.
    const QString root = tmp.path() + QStringLiteral("/demo data");
    QProcess lapora;
    lapora.setProcessEnvironment(noDisplay(tmp.path()));
    lapora.start(QStringLiteral(LAPORA_EXECUTABLE), { QStringLiteral("--demo"), QStringLiteral("--data-dir"), root });
    QVERIFY(lapora.waitForStarted());

    // One line on standard output says how it runs and where its data are.
    QElapsedTimer waited;
    waited.start();
    const QByteArray out = firstLine(lapora);
    // The addresses of the live results page on the local network (on this PC when it has none),
    // unless its port is taken on this machine.
    const QRegularExpression expected(
        QStringLiteral(
            "^Lapora běží bez obrazovky; (živé výsledky: http://[\\w.]+:\\d+/(, http://[\\d.]+:\\d+/)*; )?data: ")
        + QRegularExpression::escape(QDir(root).absolutePath() + u'/') + QStringLiteral("\n"));
    QVERIFY2(expected.match(QString::fromUtf8(out)).hasMatch(),
        qPrintable(QString::fromUtf8(out) + QString::fromUtf8(lapora.readAllStandardError())));
    // A phone cannot open localhost: with a network, the line names this PC's address on it.
    const QStringList lan = lapora::LanAddresses::ipv4();
    const QString line = QString::fromUtf8(out);
    // The address check runs only when this machine has an IPv4 LAN address and the line names
    // live results; the first LAN address must appear.
    if (!lan.isEmpty() && line.contains(QStringLiteral("živé výsledky")))
        QVERIFY2(
            line.contains(QStringLiteral("http://%1:").arg(lan.first())) && !line.contains(QStringLiteral("localhost")),
            qPrintable(line));
    const QString errors = QString::fromUtf8(lapora.readAllStandardError());
    // Standard error must not carry Qt's message about a platform plugin that failed to load.
    QVERIFY2(!errors.contains(QStringLiteral("platform plugin")), qPrintable(errors));

    // The simulated karts start a race, and its passes reach the running-race backup.
    const QString backup = root + QStringLiteral("/RunBackup/runbackup.sqlite");
    // Polls every 500 ms until three passes are backed up, the program stops, or 120 s pass.
    while (backedUpPasses(backup) < 3 && lapora.state() == QProcess::Running && waited.elapsed() < 120000)
        QTest::qWait(500);
    QCOMPARE(lapora.state(), QProcess::Running);
    // On failure the program's log is printed to help find why no race ran.
    QVERIFY2(backedUpPasses(backup) >= 3, qPrintable(readText(root + QStringLiteral("/log/lapora.log"))));

    // Nobody can answer a message box there: the run is unattended.
    const QString log = readText(root + QStringLiteral("/log/lapora.log"));
    // The log must show the run as demo and unattended.
    QVERIFY2(log.contains(QStringLiteral(", demo, unattended)")), qPrintable(log));
    QVERIFY(log.contains(QRegularExpression(QStringLiteral("Lapora běží bez obrazovky; .*data: "))));
    QVERIFY(stop(lapora));
}

void HeadlessTest::consoleWithoutDisplayExplains()
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/data");
    QProcess lapora;
    lapora.setProcessEnvironment(noDisplay(tmp.path()));
    lapora.start(QStringLiteral(LAPORA_EXECUTABLE), { QStringLiteral("--data-dir"), root });
    // The console without a display ends by itself; 30 s is the limit.
    QVERIFY(lapora.waitForFinished(30000));
    QCOMPARE(lapora.exitStatus(), QProcess::NormalExit);
    QCOMPARE(lapora.exitCode(), 1);
    const QString errors = QString::fromUtf8(lapora.readAllStandardError());
    QVERIFY2(errors.startsWith(QStringLiteral("Lapora nemá obrazovku")), qPrintable(errors));
    // Exactly one newline: the explanation is a single line.
    QCOMPARE(errors.count(u'\n'), 1);
    // Nothing started: no data root was made.
    QVERIFY(!QFileInfo::exists(root));
}

// The version and the help (what the manual page is made from) print on a machine without a
// display, list every option, and start nothing.
void HeadlessTest::versionAndHelpWithoutDisplay()
{
    QTemporaryDir tmp;
    QProcessEnvironment env = noDisplay(tmp.path());
    // The data home points to a folder that must still be missing at the end, so neither option
    // makes a data root even when told where it would be.
    env.insert(QStringLiteral("LAPORA_HOME"), tmp.path() + QStringLiteral("/data"));
    QProcess lapora;
    lapora.setProcessEnvironment(env);
    lapora.start(QStringLiteral(LAPORA_EXECUTABLE), { QStringLiteral("--version") });
    QVERIFY(lapora.waitForFinished(30000));
    QCOMPARE(lapora.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(lapora.readAllStandardOutput()).trimmed(), QStringLiteral("Lapora " LAPORA_VERSION));

    // The same QProcess is reused once the version run has finished.
    lapora.start(QStringLiteral(LAPORA_EXECUTABLE), { QStringLiteral("--help") });
    QVERIFY(lapora.waitForFinished(30000));
    QCOMPARE(lapora.exitCode(), 0);
    const QString help = QString::fromUtf8(lapora.readAllStandardOutput());
    for (const char *option :
        { "--data-dir <DIR>", "--demo", "--unattended", "--virtual-display", "--version", "--help" })
        QVERIFY2(help.contains(QLatin1String(option)), qPrintable(help));
    QVERIFY(!QFileInfo::exists(tmp.path() + QStringLiteral("/data")));
}

// DISPLAY names an X server that is not there: the console explains in one line and ends
// without making a data root; the demo goes on without windows.
void HeadlessTest::displayWithoutServer_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("console") << false;
    QTest::newRow("demo") << true;
}

void HeadlessTest::displayWithoutServer()
{
    QFETCH(bool, demo);
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/data");
    QProcessEnvironment env = noDisplay(tmp.path());
    // A display number no server listens on (the socket folder of the test's own).
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":987"));
    QProcess lapora;
    lapora.setProcessEnvironment(env);
    QStringList arguments { QStringLiteral("--data-dir"), root };
    if (demo)
        arguments.prepend(QStringLiteral("--demo"));
    lapora.start(QStringLiteral(LAPORA_EXECUTABLE), arguments);
    QVERIFY(lapora.waitForStarted());
    // The console ends by itself with exit code 1. The demo branch below keeps running and is
    // stopped at its end.
    if (!demo) {
        QVERIFY(lapora.waitForFinished(30000));
        QCOMPARE(lapora.exitStatus(), QProcess::NormalExit);
        QCOMPARE(lapora.exitCode(), 1);
        const QString errors = QString::fromUtf8(lapora.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("Obrazovka DISPLAY=:987 neodpovídá")), qPrintable(errors));
        // Qt's advice about reinstalling, printed when its display plugin fails, must not appear;
        // the program's own line explains instead.
        QVERIFY2(!errors.contains(QStringLiteral("Reinstalling")), qPrintable(errors));
        QVERIFY(!QFileInfo::exists(root));
        return;
    }
    const QByteArray out = firstLine(lapora);
    // Standard error is read once the first line is in, by which time the note about running
    // without windows must be there.
    const QString errors = QString::fromUtf8(lapora.readAllStandardError());
    QVERIFY2(QString::fromUtf8(out).startsWith(QStringLiteral("Lapora běží bez obrazovky; ")),
        qPrintable(QString::fromUtf8(out) + errors));
    QVERIFY2(errors.contains(QStringLiteral("Ukázka poběží bez oken.")), qPrintable(errors));
    QCOMPARE(lapora.state(), QProcess::Running);
    // Without windows nothing claims to have shown one.
    const QString log = readText(root + QStringLiteral("/log/lapora.log"));
    QVERIFY2(!log.contains(QStringLiteral("main window shown")), qPrintable(log));
    QVERIFY(stop(lapora));
}

void HeadlessTest::virtualDisplay()
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    // The test is skipped, not failed, on a machine without xvfb-run.
    if (xvfbRun.isEmpty())
        QSKIP("xvfb-run is not installed (scripts/setup-deps.sh installs it)");
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/data");
    QProcess lapora;
    lapora.setProcessEnvironment(noDisplay(tmp.path()));
    lapora.start(QStringLiteral(LAPORA_EXECUTABLE),
        { QStringLiteral("--virtual-display"), QStringLiteral("--unattended"), QStringLiteral("--data-dir"), root });
    QVERIFY(lapora.waitForStarted());
    const QString logPath = root + QStringLiteral("/log/lapora.log");
    QElapsedTimer waited;
    waited.start();
    // The log is polled every 200 ms for the shown-window line, for at most 60 s or until the
    // program stops.
    while (!readText(logPath).contains(QStringLiteral("ready, main window shown")) && waited.elapsed() < 60000
        && lapora.state() == QProcess::Running)
        QTest::qWait(200);
    QVERIFY2(readText(logPath).contains(QStringLiteral("ready, main window shown")),
        qPrintable(QString::fromUtf8(lapora.readAll()) + readText(logPath)));
    QCOMPARE(lapora.state(), QProcess::Running);
    // A real X display, not the offscreen platform: the console, not the headless line.
    QVERIFY(!readText(logPath).contains(QStringLiteral("bez obrazovky")));

    // The program runs as a child of xvfb-run; its lock file names it. Ending it ends xvfb-run.
    QFile lock(root + QStringLiteral("/lapora.lock"));
    QVERIFY(lock.open(QIODevice::ReadOnly));
    // The lock file's first line is a process id. It must differ from the direct child, which is
    // xvfb-run.
    const qint64 pid = lock.readLine().trimmed().toLongLong();
    QVERIFY(pid > 0 && pid != lapora.processId());
    // SIGTERM goes to the program itself. xvfb-run must then finish with code 0, and the log must
    // record the clean exit.
    QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
    QVERIFY(lapora.waitForFinished(30000));
    QCOMPARE(lapora.exitCode(), 0);
    QVERIFY(readText(logPath).contains(QStringLiteral("exit, code 0")));
}

// QTEST_GUILESS_MAIN makes a QCoreApplication, so this test itself needs no display.
QTEST_GUILESS_MAIN(HeadlessTest)
#include "tst_ui_headless.moc"
