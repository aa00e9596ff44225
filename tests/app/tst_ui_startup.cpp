/*
 * Starts the built executable as a child process, always with --unattended on the offscreen
 * platform, and checks what it leaves in its data root, its temporary folder and its log. The
 * helpers build the argument lists and a child environment that points TMPDIR and XDG_RUNTIME_DIR
 * at test folders. They also poll files every 100 ms until a text appears or a timeout passes. The
 * cases cover the files made on an empty data root, the refusal of a second program on the same
 * root, the report of a lock that cannot be made, the log format, and the per-run demo roots in
 * the temporary folder. They also check that the next demo removes the root of a killed one.
 */
#include "common/inifile.h"
#include "lapora_version.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The real executable on an empty data root, as an installer or a service would start it.
class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyDataRootAndSecondInstance();
    void dataRootWithoutALockSaysWhy();
    void withoutDemoNothingInTheTemporaryFolder();
    void demoRootLivesOnlyWhileTheDemoRuns();

private:
    // Used for runs on an explicit data root; offscreen lets the child build its windows with no
    // display, and the log checks below expect the unattended program to answer its start-up
    // question by itself.
    static QStringList arguments(const QString &root)
    {
        return { QStringLiteral("--data-dir"), root, QStringLiteral("--unattended"), QStringLiteral("-platform"),
            QStringLiteral("offscreen") };
    }
    // Demo runs take no --data-dir: their root is a new Lapora-* folder in the child's temporary
    // folder, which demoRoots finds.
    static QStringList demoArguments()
    {
        return { QStringLiteral("--demo"), QStringLiteral("--unattended"), QStringLiteral("-platform"),
            QStringLiteral("offscreen") };
    }
    // The child's temporary folder is tmp (and nothing else of it lands in the real one).
    static QProcessEnvironment environment(const QString &tmp, const QString &runtime)
    {
        // Starts from the whole system environment so the child inherits everything else it needs;
        // only these three variables differ.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // Removed so the child's behaviour does not depend on whether LAPORA_HOME is set where the
        // tests run.
        env.remove(QStringLiteral("LAPORA_HOME"));
        return env;
    }
    static QString readText(const QString &path)
    {
        QFile file(path);
        // A file that does not exist yet or cannot be opened reads as an empty string, so the
        // pollers keep waiting instead of failing.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Waits until text is in the file count times.
    static bool waitForText(const QString &path, const QString &text, int count = 1, int ms = 60000)
    {
        QElapsedTimer waited;
        waited.start();
        // Rereads the whole file every 100 ms; count lets a later run wait for its own copy of a
        // line an earlier run already wrote, e.g. run 2 waits until the ready line is there twice.
        while (readText(path).count(text) < count) {
            if (waited.elapsed() > ms)
                return false;
            QTest::qWait(100);
        }
        return true;
    }
    static QStringList demoRoots(const QString &tmp)
    {
        QStringList roots;
        // Only directories named Lapora-* directly inside tmp are taken as demo roots.
        for (const QFileInfo &info : QDir(tmp).entryInfoList({ QStringLiteral("Lapora-*") }, QDir::Dirs))
            roots.append(info.absoluteFilePath());
        return roots;
    }
    // Waits for a demo root that is not in known and whose program has shown its window.
    static QString waitForNewDemo(const QString &tmp, const QStringList &known)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            for (const QString &root : demoRoots(tmp)) {
                // Skipping known roots lets each call return the root of the demo just started
                // while older roots still exist, and a root counts only once its log says ready.
                if (!known.contains(root) && readText(root + QStringLiteral("/log/lapora.log")).contains("ready"))
                    return root;
            }
            QTest::qWait(100);
        }
        // An empty string after 60 s means no new ready root appeared; callers check isEmpty.
        return QString();
    }
    static bool endsNormally(QProcess &process)
    {
        // terminate sends SIGTERM on Unix; true only if the program then exits by itself within 30
        // s, normally and with code 0.
        process.terminate();
        const bool finished = process.waitForFinished(30000);
        // The details are printed only on a bad end, so a failed QVERIFY shows how the child
        // ended.
        if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            qWarning() << "finished" << finished << "status" << process.exitStatus() << "code" << process.exitCode();
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
};

void StartupTest::emptyDataRootAndSecondInstance()
{
    QTemporaryDir dir;
    // The space in the folder name checks that a data root with spaces reaches the program as one
    // argument.
    const QString root = dir.path() + QStringLiteral("/lapora data");
    QProcess first;
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(QStringLiteral(LAPORA_EXECUTABLE), arguments(root));
    QVERIFY(first.waitForStarted());

    // Wait for the start-up to write its files.
    const QString trackIni = root + QStringLiteral("/ini/lapora_trate.ini");
    QElapsedTimer waited;
    waited.start();
    // Polls for the track ini for at most 30 s, then waits 500 ms more before requiring the
    // program to still be running; if the file never appears, the checks below fail.
    while (!QFileInfo::exists(trackIni) && waited.elapsed() < 30000)
        QTest::qWait(100);
    QTest::qWait(500);
    QCOMPARE(first.state(), QProcess::Running);

    // Each listed folder must exist under the root; the folder's name is the failure message.
    for (const char *folder : { "data2", "ini", "pts", "cfg", "html", "temp", "RunBackup", "log" })
        QVERIFY2(QFileInfo(root + u'/' + QLatin1String(folder)).isDir(), folder);
    IniFile program(root + QStringLiteral("/ini/lapora.ini"));
    QVERIFY(program.load());
    // Values written into a fresh program ini; 0 is the fallback, so a missing key fails the
    // comparison.
    QCOMPARE(program.readInt("Global", "TX_interval", 0), 50);
    QCOMPARE(program.readInt("TCP", "ed_tcp_port", 0), 85);
    IniFile tracks(trackIni);
    QVERIFY(tracks.load());
    // The section name is non-ASCII, so its text must read back through IniFile unchanged.
    QCOMPARE(tracks.readInt(QStringLiteral("Výchozí"), "kola", 0), 2000);

    // A second program on the same data root says so and ends.
    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(LAPORA_EXECUTABLE), arguments(root));
    // The second program must end on its own within 30 s with code 1 and the message in its merged
    // output, while the first stays up.
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 1);
    QVERIFY2(QString::fromUtf8(second.readAll()).contains(QStringLiteral("Program Lapora je již jednou spuštěn !")),
        "the second instance did not say why it ended");
    QCOMPARE(first.state(), QProcess::Running);

    // A program that was killed leaves no lock behind that would keep the next one out.
    first.kill();
    QVERIFY(first.waitForFinished(10000));
    QProcess third;
    third.start(QStringLiteral(LAPORA_EXECUTABLE), arguments(root));
    QVERIFY(third.waitForStarted());
    // waitForFinished returning false after 3 s means the third program did not end, so it was not
    // refused as a second program.
    QVERIFY(!third.waitForFinished(3000));
    QCOMPARE(third.state(), QProcess::Running);
    // Cleanup only: terminate, then kill if it has not ended in 5 s; the exit code is not checked.
    third.terminate();
    if (!third.waitForFinished(5000)) {
        third.kill();
        third.waitForFinished(5000);
    }
}

// A data root where the lock cannot be made (here under a regular file, which stops root too)
// is reported as such, not as a second program.
void StartupTest::dataRootWithoutALockSaysWhy()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The root lies under a regular file, so neither the root nor the lock file in it can be made.
    const QString root = blocker.fileName() + QStringLiteral("/lapora data");
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(LAPORA_EXECUTABLE), arguments(root));
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 1);
    const QString output = QString::fromUtf8(program.readAll());
    // The message names root/lapora.lock followed by ": " and then the reason; the whole output is
    // the failure message.
    QVERIFY2(output.contains(QStringLiteral("Nelze vytvořit zámek ") + root + QStringLiteral("/lapora.lock: ")),
        qPrintable(output));
    // The second-instance wording must be absent, so a lock that could not be made is not reported
    // as a running program.
    QVERIFY2(!output.contains(QStringLiteral("jednou spuštěn")), qPrintable(output));
}

void StartupTest::withoutDemoNothingInTheTemporaryFolder()
{
    // tmp and runtime become the child's TMPDIR and XDG_RUNTIME_DIR, so whatever it puts there can
    // be checked; dir only holds the data root.
    QTemporaryDir tmp;
    QTemporaryDir runtime;
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/data");
    const QString logPath = root + QStringLiteral("/log/lapora.log");
    // Two runs on one root: the first starts with no ini files, the second with those the first
    // wrote, as the start lines below show.
    for (int run = 1; run <= 2; ++run) {
        QProcess lapora;
        lapora.setProcessEnvironment(environment(tmp.path(), runtime.path()));
        // Only stderr is forwarded to the test's output; stdout stays on the process channel.
        lapora.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        lapora.start(QStringLiteral(LAPORA_EXECUTABLE), arguments(root));
        QVERIFY(lapora.waitForStarted());
        // The line is in the file while the program runs: a kill now would not lose it.
        // (offscreen here: the windows are built without a screen)
        QVERIFY2(waitForText(logPath, QStringLiteral("ready, windows built without a screen"), run),
            qPrintable(readText(logPath)));
        // Checked while the child runs: nothing may be in its temporary folder, hidden entries
        // included.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QVERIFY(endsNormally(lapora));
        // Each run adds one exit line, so the count equals the run number; a run that ended
        // without writing it fails here.
        QCOMPARE(readText(logPath).count(QStringLiteral("exit, code 0")), run);
    }
    // Nothing is left there after both runs have ended either.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    // Every line has its time, level and category; the start lines say what ran on what.
    const QStringList lines = readText(logPath).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A stamped line starts with a date as YYYY-MM-DD, a time with milliseconds, one of four
    // levels and a dotted category followed by ": "; lines starting with a space are accepted as
    // continuations.
    const QRegularExpression stamped(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} (debug|info|warning|critical) [\\w.]+: "));
    QStringList starts;
    for (const QString &line : lines) {
        QVERIFY2(line.startsWith(QLatin1Char(' ')) || stamped.match(line).hasMatch(), qPrintable(line));
        // LAPORA_VERSION is a string literal joined to the others at compile time, so the start
        // line must carry exactly the built version.
        if (line.contains(QStringLiteral(" info lapora.app: Lapora " LAPORA_VERSION " started")))
            starts.append(line);
    }
    // Exactly one start line per run.
    QCOMPARE(starts.size(), 2);
    const QString ini = QDir(root).absolutePath() + QStringLiteral("/ini/");
    // The program logs the data root as an absolute path with a trailing slash.
    QVERIFY2(starts[0].contains(QStringLiteral("data root ") + QDir(root).absolutePath() + QStringLiteral("/;")),
        qPrintable(starts[0]));
    // First run: the program ini is marked as missing and defaults are used.
    QVERIFY2(starts[0].contains(ini + QStringLiteral("lapora.ini (missing, defaults), ")), qPrintable(starts[0]));
    // Second run: the three ini files are listed in this order with nothing between them, so the
    // program ini is no longer marked missing.
    QVERIFY2(starts[1].contains(QStringLiteral("settings ") + ini + QStringLiteral("lapora.ini, ") + ini
                 + QStringLiteral("lapora_trate.ini, ") + ini + QStringLiteral("hw.ini; ")),
        qPrintable(starts[1]));
    QVERIFY2(starts[1].endsWith(QStringLiteral("; serial device not set")), qPrintable(starts[1]));
    // The question about the adapter, and what the unattended program answered.
    const QString log = readText(logPath);
    // The question is logged with its text; the answer No must appear once per run, so twice.
    QVERIFY(log.contains(QStringLiteral("info lapora.prompt: question [ Detekce FTDI ] Není nastaven")));
    QCOMPARE(log.count(QStringLiteral("info lapora.prompt: answer [ Detekce FTDI ] No")), 2);
}

void StartupTest::demoRootLivesOnlyWhileTheDemoRuns()
{
    // Three demos share one temporary folder, so each can see the others' roots.
    QTemporaryDir tmp;
    QTemporaryDir runtime;
    const QProcessEnvironment env = environment(tmp.path(), runtime.path());
    QProcess first;
    QProcess second;
    QProcess third;
    // All three get the same redirected environment and forward only stderr.
    for (QProcess *p : { &first, &second, &third }) {
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    first.start(QStringLiteral(LAPORA_EXECUTABLE), demoArguments());
    // With an empty known list, the first ready Lapora-* root is this demo's.
    const QString firstRoot = waitForNewDemo(tmp.path(), {});
    QVERIFY(!firstRoot.isEmpty());
    // The start line marks the run as demo and unattended, and the log names the serial device as
    // a simulated track.
    QVERIFY2(readText(firstRoot + QStringLiteral("/log/lapora.log"))
                 .contains(QStringLiteral("demo, unattended); data root ")),
        qPrintable(readText(firstRoot + QStringLiteral("/log/lapora.log"))));
    QVERIFY(readText(firstRoot + QStringLiteral("/log/lapora.log"))
                .contains(QStringLiteral("serial device simulated track")));

    // A second demo leaves the running one alone.
    second.start(QStringLiteral(LAPORA_EXECUTABLE), demoArguments());
    // Known holds the first root, so the second demo's own root is returned.
    const QString secondRoot = waitForNewDemo(tmp.path(), { firstRoot });
    QVERIFY(!secondRoot.isEmpty());
    // The first demo's files are still there after the second has started.
    QVERIFY(QFileInfo(firstRoot + QStringLiteral("/ini/hw.ini")).isFile());

    // A killed demo cannot clean up; the next demo does, and keeps the one still running.
    ::kill(pid_t(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished(10000));
    QVERIFY(QFileInfo(firstRoot).isDir());
    third.start(QStringLiteral(LAPORA_EXECUTABLE), demoArguments());
    // The third demo removes the dead demo's root but keeps the second's, whose program still
    // runs.
    const QString thirdRoot = waitForNewDemo(tmp.path(), { firstRoot, secondRoot });
    QVERIFY(!thirdRoot.isEmpty());
    QVERIFY(!QFileInfo::exists(firstRoot));
    QVERIFY(QFileInfo(secondRoot + QStringLiteral("/ini/hw.ini")).isFile());
    const QString thirdLog = readText(thirdRoot + QStringLiteral("/log/lapora.log"));
    // The removal line ends with the removed root; the last path part up to the end of that line
    // must be the first demo's folder name, e.g. ".../Lapora-abc" gives "Lapora-abc".
    const qsizetype removedAt = thirdLog.indexOf(QStringLiteral("removed the data root of a demo that did not end: "));
    QVERIFY2(removedAt >= 0, qPrintable(thirdLog));
    QCOMPARE(thirdLog.mid(removedAt).section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('/'), -1),
        QFileInfo(firstRoot).fileName());

    // A normal end takes the demo's folder with it.
    QVERIFY(endsNormally(second));
    QVERIFY(!QFileInfo::exists(secondRoot));
    QVERIFY(QFileInfo(thirdRoot).isDir());
    QVERIFY(endsNormally(third));
    // Once the third has ended, no demo root is left.
    QCOMPARE(demoRoots(tmp.path()), QStringList());
}

QTEST_GUILESS_MAIN(StartupTest)
#include "tst_ui_startup.moc"
