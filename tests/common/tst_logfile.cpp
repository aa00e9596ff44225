/*
 * Tests LogFile, which takes over the Qt message handler when installed, writes each message as
 * one formatted line to a file, and still passes the message on to the handler that was there
 * before. Time comes from a ManualClock installed for each test, so stamps are fixed and the clock
 * can be moved forward by hand. The tests cover the line format, writing each line to disk at
 * once, rotation by size into numbered files, folder and disk failures that drop lines and retry
 * after a pause, lines from several threads, and the log lines written for prompts.
 */
#include "common/clock.h"
#include "common/logfile.h"
#include "common/prompt.h"
#include "support/scriptedprompt.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcLogTest, "lapora.logtest")

namespace {

// Stands for the handler that was there before (standard error in the program): records what
// reaches it.
QStringList g_forwarded;
QMutex g_forwardedMutex;

// Records the category and the text joined by a bar, with an empty category when the context has
// none.
void recordingHandler(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    QMutexLocker locker(&g_forwardedMutex);
    g_forwarded.append(QString::fromUtf8(context.category ? context.category : "") + QLatin1Char('|') + message);
}

QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Splits on LF only and drops the empty piece after the final line break; a missing file gives
    // no lines.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

lapora::DateTimeMs at(int year, int month, int day, int h, int m, int s, int ms)
{
    // The start of the date plus the time of day built by hms.
    return lapora::fromQDate(QDate(year, month, day)) + lapora::hms(h, m, s, ms);
}

} // namespace

class LogFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void formatLine_data();
    void formatLine();
    void messagesReachTheFileAndTheHandlerBefore();
    void everyLineIsOnDiskAtOnce();
    void rotatesBySize_data();
    void rotatesBySize();
    void unwritableFolderKeepsTheProgramRunning();
    void fullDiskKeepsTheProgramRunning();
    void linesFromManyThreadsStayWhole();
    void promptsAreLogged_data();
    void promptsAreLogged();

private:
    // A fresh clock for each test, owned here and installed globally by init.
    std::unique_ptr<ManualClock> m_clock;
};

void LogFileTest::initTestCase()
{
    // The handler LogFile::install finds is the one the program had before: it must still get
    // every message.
    qInstallMessageHandler(recordingHandler);
}

void LogFileTest::init()
{
    g_forwarded.clear();
    m_clock = std::make_unique<ManualClock>(at(2024, 3, 5, 14, 3, 22, 45));
    Clock::install(m_clock.get());
}

void LogFileTest::cleanup()
{
    // The log is detached and the clock uninstalled before the clock is destroyed, so nothing is
    // left pointing at it.
    LogFile::install(nullptr);
    Clock::install(nullptr);
    m_clock.reset();
}

void LogFileTest::formatLine_data()
{
    QTest::addColumn<qint64>("when");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("category");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    // The line is the date, the time with milliseconds, the message type, the category with a
    // colon, then the message.
    QTest::newRow("warning") << at(2024, 3, 5, 14, 3, 22, 45) << int(QtWarningMsg) << QByteArray("lapora.store")
                             << "cannot write"
                             << "2024-03-05 14:03:22.045 warning lapora.store: cannot write";
    QTest::newRow("midnight, info") << at(2023, 12, 31, 0, 0, 0, 0) << int(QtInfoMsg) << QByteArray("lapora.prompt")
                                    << "x"
                                    << "2023-12-31 00:00:00.000 info lapora.prompt: x";
    QTest::newRow("last ms of the day") << at(2024, 2, 29, 23, 59, 59, 999) << int(QtDebugMsg) << QByteArray("a.b")
                                        << "d"
                                        << "2024-02-29 23:59:59.999 debug a.b: d";
    // A message without a category is written under default.
    QTest::newRow("plain qWarning") << at(2024, 1, 1, 9, 5, 7, 300) << int(QtCriticalMsg) << QByteArray() << "c"
                                    << "2024-01-01 09:05:07.300 critical default: c";
    // Each further line of a message is indented by four blanks, and a CRLF break becomes LF.
    QTest::newRow("more lines") << at(2024, 1, 1, 9, 5, 7, 300) << int(QtWarningMsg) << QByteArray("lapora.ini")
                                << "first\nsecond\r\nthird"
                                << "2024-01-01 09:05:07.300 warning lapora.ini: first\n    second\n    third";
    QTest::newRow("Czech text")
        << at(2024, 1, 1, 9, 5, 7, 300) << int(QtInfoMsg) << QByteArray("lapora.prompt")
        << "Nelze ukončit program když běží závod !!"
        << "2024-01-01 09:05:07.300 info lapora.prompt: Nelze ukončit program když běží závod !!";
}

void LogFileTest::formatLine()
{
    QFETCH(qint64, when);
    QFETCH(int, type);
    QFETCH(QByteArray, category);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    // A null category is passed as nullptr and not as an empty string.
    QCOMPARE(LogFile::formatLine(when, QtMsgType(type), category.isNull() ? nullptr : category.constData(), message),
        expected);
}

void LogFileTest::messagesReachTheFileAndTheHandlerBefore()
{
    QTemporaryDir dir;
    // The folder does not exist yet: the first line creates it.
    LogFile log(dir.filePath(QStringLiteral("log/lapora.log")));
    LogFile::install(&log);
    // Streaming puts one blank between the parts, giving ramp 3 silent.
    qCWarning(lcLogTest) << "ramp" << 3 << "silent";
    // 1250 ms later: 22.045 s plus 1.250 s gives the 23.295 stamp on the second line.
    m_clock->advance(1250);
    qInfo("plain info");
    // A filtered message reaches neither the file nor the handler before.
    QLoggingCategory::setFilterRules(QStringLiteral("lapora.logtest.debug=false"));
    qCDebug(lcLogTest) << "filtered out";
    QLoggingCategory::setFilterRules(QString());
    LogFile::install(nullptr);
    // After detaching, messages go only to the handler before.
    qCWarning(lcLogTest) << "after detaching";

    const QStringList lines = fileLines(log.path());
    QCOMPARE(lines,
        QStringList({ QStringLiteral("2024-03-05 14:03:22.045 warning lapora.logtest: ramp 3 silent"),
            QStringLiteral("2024-03-05 14:03:23.295 info default: plain info") }));
    QCOMPARE(g_forwarded,
        QStringList({ QStringLiteral("lapora.logtest|ramp 3 silent"), QStringLiteral("default|plain info"),
            QStringLiteral("lapora.logtest|after detaching") }));
}

void LogFileTest::everyLineIsOnDiskAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lapora.log"));
    QFile::remove(path);
    auto log = std::make_unique<LogFile>(path);
    QVERIFY(log->append(QStringLiteral("first")));
    // Read by another handle while the log is still open: nothing waits in a buffer of the program.
    QCOMPARE(fileLines(path), QStringList({ QStringLiteral("first") }));
    QVERIFY(log->append(QStringLiteral("second")));
    QCOMPARE(fileLines(path), QStringList({ QStringLiteral("first"), QStringLiteral("second") }));
    // A later run appends.
    log = std::make_unique<LogFile>(path);
    QVERIFY(log->append(QStringLiteral("third")));
    // Opening the log again keeps the two older lines.
    QCOMPARE(fileLines(path).size(), 3);
}

void LogFileTest::rotatesBySize_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("linesPerFile");

    // Lines are 10 bytes with their line break.
    QTest::newRow("five files") << 5 << 50 << 73 << 5;
    // A fifth line would make 50 bytes, over 47, so each file holds four.
    QTest::newRow("limit not a multiple of a line") << 3 << 47 << 40 << 4;
    QTest::newRow("one file") << 1 << 30 << 10 << 3;
    // No line fits in 6 bytes, so every file holds exactly one line, which is why the size check
    // below allows 10 bytes.
    QTest::newRow("line longer than the limit") << 3 << 6 << 9 << 1;
}

void LogFileTest::rotatesBySize()
{
    QFETCH(int, files);
    QFETCH(int, maxBytes);
    QFETCH(int, lineCount);
    QFETCH(int, linesPerFile);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lapora.log"));
    LogFile::Limits limits;
    limits.files = files;
    limits.maxBytes = maxBytes;
    LogFile log(path, limits);
    for (int i = 0; i < lineCount; ++i)
        QVERIFY(log.append(QStringLiteral("line %1").arg(i, 4, 10, QLatin1Char('0'))));

    // Oldest file first; each full file ends where the next begins.
    QStringList all;
    // Numbered files run from path.(files-1), the oldest, down to path.1, and then the current
    // file.
    for (int i = files - 1; i >= 0; --i) {
        const QString name = i == 0 ? path : path + QLatin1Char('.') + QString::number(i);
        QVERIFY2(QFile::exists(name), qPrintable(name));
        QVERIFY(QFileInfo(name).size() <= qMax(maxBytes, 10));
        const QStringList lines = fileLines(name);
        // Only rotated files must be full; the current one holds the rest.
        if (i > 0)
            QCOMPARE(lines.size(), linesPerFile);
        all += lines;
    }
    // Exactly files files exist, and none is numbered files or higher.
    QVERIFY(!QFile::exists(path + QLatin1Char('.') + QString::number(files)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), files);
    const int kept = all.size();
    // The kept lines are the full rotated files plus (lineCount - 1) % linesPerFile + 1 lines in
    // the current file, and they must be the newest lines in order.
    QCOMPARE(kept, linesPerFile * (files - 1) + (lineCount - 1) % linesPerFile + 1);
    for (int i = 0; i < kept; ++i)
        QCOMPARE(all[i], QStringLiteral("line %1").arg(lineCount - kept + i, 4, 10, QLatin1Char('0')));
}

void LogFileTest::unwritableFolderKeepsTheProgramRunning()
{
    QTemporaryDir dir;
    // A file stands where the log folder should be: the folder cannot be made, the file not opened.
    const QString blocked = dir.filePath(QStringLiteral("log"));
    {
        QFile f(blocked);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    LogFile::Limits limits;
    // Five seconds must pass after a failure before the next try.
    limits.retryMs = 5000;
    LogFile log(blocked + QStringLiteral("/lapora.log"), limits);
    LogFile::install(&log);
    qCWarning(lcLogTest) << "lost 1";
    // Both the message and the direct append count as dropped; only the message reaches the
    // handler before, because append is not a Qt message.
    QVERIFY(!log.append(QStringLiteral("lost 2")));
    QCOMPARE(log.droppedLines(), 2);
    // The messages still reach standard error.
    QCOMPARE(g_forwarded, QStringList({ QStringLiteral("lapora.logtest|lost 1") }));

    // The folder can be made again; the log waits out its pause before it tries.
    QVERIFY(QFile::remove(blocked));
    // One millisecond short of the pause, no try is made, so the file does not exist yet even
    // though the folder now could be made.
    m_clock->advance(4999);
    QVERIFY(!log.append(QStringLiteral("lost 3")));
    QVERIFY(!QFile::exists(log.path()));
    // The pause is over: the next message first writes a line under lapora.log counting the three
    // lost lines, then itself, and the drop count goes back to zero.
    m_clock->advance(1);
    qCWarning(lcLogTest) << "written";
    const QStringList lines = fileLines(log.path());
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].endsWith(QStringLiteral("warning lapora.log: 3 lines could not be written to the log")),
        qPrintable(lines[0]));
    QVERIFY2(lines[1].endsWith(QStringLiteral("warning lapora.logtest: written")), qPrintable(lines[1]));
    QCOMPARE(log.droppedLines(), 0);
}

void LogFileTest::fullDiskKeepsTheProgramRunning()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("needs /dev/full, a device that is always full");
    LogFile::Limits limits;
    // Messages come 600 ms apart, at 0, 600 and 1200, against a 1000 ms pause, so some fall inside
    // the pause and one comes after it; each is dropped either way.
    limits.retryMs = 1000;
    LogFile log(QStringLiteral("/dev/full"), limits);
    LogFile::install(&log);
    for (int i = 0; i < 3; ++i) {
        qCWarning(lcLogTest) << "line" << i;
        m_clock->advance(600);
    }
    // Every line was tried or dropped; none stopped the program or the messages.
    QCOMPARE(g_forwarded.size(), 3);
    QCOMPARE(log.droppedLines(), 3);
}

void LogFileTest::linesFromManyThreadsStayWhole()
{
    QTemporaryDir dir;
    LogFile::Limits limits;
    // 8 KiB files force rotation, and 100 of them are far more than 1200 lines of under 80 bytes
    // need, so no line can be lost.
    limits.maxBytes = 8 * 1024;
    limits.files = 100;
    LogFile log(dir.filePath(QStringLiteral("lapora.log")), limits);
    LogFile::install(&log);
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread writes its own numbered lines through the installed handler.
        threads.emplace_back(QThread::create([t] {
            for (int i = 0; i < kLines; ++i)
                qCInfo(lcLogTest, "thread %d line %d end", t, i);
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        QVERIFY(thread->wait(30000));
    LogFile::install(nullptr);

    // A line matches only when it is whole: one full stamp, a thread number and a line number,
    // with nothing mixed in from another thread.
    const QRegularExpression whole(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} info lapora\\.logtest: thread (\\d) line (\\d+) end$"));
    QList<int> next(kThreads, 0);
    int count = 0;
    const QStringList names = QDir(dir.path()).entryList({ QStringLiteral("lapora.log*") }, QDir::Files);
    QVERIFY(names.size() > 1);
    QStringList ordered;
    // Rotated files are read from the highest number, the oldest, down to 1 and then the current
    // file, so the lines come in writing order.
    for (int i = names.size() - 1; i >= 1; --i)
        ordered.append(dir.filePath(QStringLiteral("lapora.log.%1").arg(i)));
    ordered.append(dir.filePath(QStringLiteral("lapora.log")));
    for (const QString &name : std::as_const(ordered)) {
        for (const QString &line : fileLines(name)) {
            const QRegularExpressionMatch m = whole.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            const int t = m.captured(1).toInt();
            // Each thread's lines in its own order.
            QCOMPARE(m.captured(2).toInt(), next[t]);
            ++next[t];
            ++count;
        }
    }
    // No line was lost or written twice.
    QCOMPARE(count, kThreads * kLines);
}

void LogFileTest::promptsAreLogged_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("message") << int(Prompt::Kind::Message) << int(Prompt::Button::Ok) << QString()
                             << QStringList({ "info lapora.prompt: message [ Titulek ] Text zprávy" });
    QTest::newRow("question, No") << int(Prompt::Kind::Question) << int(Prompt::Button::No) << QString()
                                  << QStringList({ "info lapora.prompt: question [ Titulek ] Text zprávy",
                                         "info lapora.prompt: answer [ Titulek ] No" });
    QTest::newRow("input, typed") << int(Prompt::Kind::Input) << int(Prompt::Button::Ok) << QStringLiteral("Okruh 2")
                                  << QStringList({ "info lapora.prompt: input [ Titulek ] Text zprávy",
                                         "info lapora.prompt: answer [ Titulek ] Okruh 2" });
    QTest::newRow("input, cancelled") << int(Prompt::Kind::Input) << int(Prompt::Button::Cancel) << QString()
                                      << QStringList({ "info lapora.prompt: input [ Titulek ] Text zprávy",
                                             "info lapora.prompt: answer [ Titulek ] Cancel" });
}

void LogFileTest::promptsAreLogged()
{
    QFETCH(int, kind);
    QFETCH(int, button);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    LogFile log(dir.filePath(QStringLiteral("lapora.log")));
    LogFile::install(&log);

    // A box on the screen, whoever answers it.
    struct LookingPrompt : ScriptedPrompt {
        QString path;
        QStringList seenWhenAsked;
        Answer ask(const Request &request) override
        {
            seenWhenAsked = fileLines(path);
            return ScriptedPrompt::ask(request);
        }
    } prompt;
    prompt.path = log.path();
    // The scripted answer: the button and, for input, the typed text.
    prompt.answer(Prompt::Button(button), typed);
    const QString text = QStringLiteral("Text zprávy");
    const QString caption = QStringLiteral("Titulek");
    switch (Prompt::Kind(kind)) {
    case Prompt::Kind::Message:
        Prompt::message(text, caption);
        break;
    case Prompt::Kind::Question:
        QCOMPARE(Prompt::question(text, caption), Prompt::Button(button));
        break;
    case Prompt::Kind::Input: {
        QString value = QStringLiteral("výchozí");
        // input returns true only when Ok was pressed.
        QCOMPARE(Prompt::input(caption, text, value), Prompt::Button(button) == Prompt::Button::Ok);
        break;
    }
    }
    LogFile::install(nullptr);

    QStringList lines = fileLines(log.path());
    QCOMPARE(lines.size(), expected.size());
    // The stamps come from the fixed clock, but only line endings are compared.
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines[i].endsWith(expected[i]), qPrintable(lines[i]));
    // The prompt is in the log before it is shown.
    QCOMPARE(prompt.seenWhenAsked, lines.mid(0, 1));
}

QTEST_GUILESS_MAIN(LogFileTest)
#include "tst_logfile.moc"
