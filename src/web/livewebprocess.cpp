/*
 * Runs the live web server as the child program lapora-live and feeds it. start() checks the port,
 * then launch() starts the child with the web settings as arguments. The race JSON and "pass"
 * lines go to the child's standard input, and status lines ("listening", "error", "clients",
 * "log") come back on its standard output. While the server is wanted, each exit schedules a
 * restart with a doubling back-off. Every slot compares its process with m_process, so signals
 * from a replaced process are ignored. Errors are logged once per distinct message, into errorLog
 * and the "lapora.web" logging category.
 */
#include "web/livewebprocess.h"

#include "common/clock.h"
#include "common/lanaddresses.h"
#include "settings/programsettings.h"
#include "web/livewebserver.h"
#include "web/passingjson.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTcpServer>

#include <csignal>

Q_LOGGING_CATEGORY(lcLive, "lapora.web")

namespace {

// Cap on one status line, and the amount of unended output beyond which onStatusOutput() discards
// it.
constexpr qint64 kStatusLineMax = 64 * 1024;

QString timeStamp()
{
    return lapora::toQDateTime(Clock::now()).toString(QStringLiteral("hh:mm:ss: "));
}

} // namespace

LiveWebProcess::LiveWebProcess(std::function<QJsonObject()> snapshot, QObject *parent)
    : QObject(parent)
    , m_feed(std::move(snapshot))
    , m_program(defaultProgram())
{
    // Every push of the feed is offered to the child through hand().
    connect(&m_feed, &LiveRaceFeed::changed, this, &LiveWebProcess::hand);
    m_restartTimer.setSingleShot(true);
    connect(&m_restartTimer, &QTimer::timeout, this, &LiveWebProcess::restartIfDue);
}

LiveWebProcess::~LiveWebProcess()
{
    stop();
}

QString LiveWebProcess::defaultProgram()
{
    // The program beside the executable comes first and a build-tree copy second. If neither is
    // executable the path beside is returned, so the error names where it was expected.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lapora-live"));
    if (QFileInfo(beside).isExecutable())
        return beside;
#ifdef LAPORA_BUILD_DIR
    // Tests and tools run from folders of the build tree.
    const QString built = QStringLiteral(LAPORA_BUILD_DIR "/lapora-live");
    if (QFileInfo(built).isExecutable())
        return built;
#endif
    return beside;
}

QString LiveWebProcess::pageAddress(const QString &host, quint16 port)
{
    return LiveWebServer::pageAddress(host, port);
}

QStringList LiveWebProcess::pageAddresses(quint16 port)
{
    return pageAddresses(lapora::LanAddresses::ipv4(), port);
}

QStringList LiveWebProcess::pageAddresses(const QStringList &lanHosts, quint16 port)
{
    QStringList addresses;
    for (const QString &host : lanHosts)
        addresses.append(pageAddress(host, port));
    // Without any LAN address only the localhost address is offered.
    if (addresses.isEmpty())
        addresses.append(pageAddress(QStringLiteral("localhost"), port));
    return addresses;
}

bool LiveWebProcess::start(quint16 port)
{
    // Any earlier child is killed first; m_wanted stays false if a check below fails.
    stop();
    m_port = port;
    {
        // Tried here so that a port in use is known at once, not a moment later from the process.
        QTcpServer probe;
        // The probe closes when the block ends, so the port is free again before the child binds
        // it.
        if (!probe.listen(QHostAddress::Any, port)) {
            QString error = QStringLiteral("port %1: %2").arg(port).arg(probe.errorString());
            if (probe.serverError() == QAbstractSocket::SocketAccessError && port < 1024)
                error += QStringLiteral(" (porty pod 1024 smí otevřít jen správce systému)");
            else if (probe.serverError() == QAbstractSocket::AddressInUseError)
                error += QStringLiteral(" (port používá jiný program)");
            setError(error);
            Q_EMIT statusChanged();
            return false;
        }
    }
    if (!QFileInfo(m_program).isExecutable()) {
        setError(QStringLiteral("program %1 nebyl nalezen").arg(QDir::toNativeSeparators(m_program)));
        Q_EMIT statusChanged();
        return false;
    }
    // Clearing both lets an error seen before this start be logged again if it returns.
    m_lastError.clear();
    m_reportedError.clear();
    m_wanted = true;
    m_backOffMs = kFirstBackOffMs;
    launch();
    return true;
}

void LiveWebProcess::launch()
{
    // Per-process state starts fresh for each child; restart timing stays in m_backOffMs.
    m_restartAtMs = -1;
    m_listening = false;
    m_clients = 0;
    m_newerWaiting = false;
    auto *process = new QProcess(this);
    m_process = process;
    // Its warnings go where the console's do; its status comes on standard output.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const WebServerSettings &s = m_settings;
    const QStringList arguments { QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--max-clients"),
        QString::number(s.ed_web_max_clients), QStringLiteral("--idle-s"), QString::number(s.ed_web_idle_s),
        QStringLiteral("--max-request-line"), QString::number(s.ed_web_max_request_line),
        QStringLiteral("--max-headers"), QString::number(s.ed_web_max_headers), QStringLiteral("--max-body"),
        QString::number(s.ed_web_max_body), QStringLiteral("--max-unanswered"),
        QString::number(s.ed_web_max_unanswered), QStringLiteral("--send-cap-kb"),
        QString::number(s.ed_web_send_cap_kb), QStringLiteral("--max-memory-mb"),
        QString::number(s.ed_web_max_memory_mb) };
    connect(process, &QProcess::readyReadStandardOutput, this, &LiveWebProcess::onStatusOutput);
    connect(process, &QProcess::bytesWritten, this, [this, process] {
        // Writes resume only when the pipe is fully drained, first passes and then the newest race
        // if one was held back.
        if (process != m_process || process->bytesToWrite() != 0)
            return;
        handPassings();
        if (m_newerWaiting)
            hand();
    });
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
        if (process == m_process)
            onFinished(code, int(status));
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // A program that cannot start goes through the same restart path as a crash.
        if (process == m_process && error == QProcess::FailedToStart)
            onFinished(-1, int(QProcess::CrashExit));
    });
    m_startedAtMs = Clock::monotonicMs();
#ifdef Q_OS_UNIX
    // A write to the pipe of a process that has just died must fail, not end the console.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    process->start(m_program, arguments);
    // A new process knows no pass: it gets the latest ones first.
    m_passingsHanded = m_passings ? std::max<qint64>(0, m_passings->lastPassingSeq() - kPassingsWindow) : 0;
    // With m_wanted true the feed is active and, when newly so, snapshots the race.
    updateFeed();
    // The pipe keeps the race until the process reads it. The race goes first: the latest passes
    // after it fill the pipe for a while, and the page must not wait for them.
    process->write(m_feed.currentJson() + '\n');
    handPassings();
    Q_EMIT statusChanged();
}

void LiveWebProcess::stop()
{
    m_wanted = false;
    m_restartTimer.stop();
    m_restartAtMs = -1;
    const bool wasListening = m_listening;
    m_listening = false;
    if (m_process) {
        QProcess *process = m_process;
        m_process = nullptr;
        // Disconnected before the kill so that its finished signal cannot schedule a restart.
        process->disconnect(this);
        // The process holds nothing worth a goodbye: its clients reconnect to the next one.
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            // Waits up to one second before deleting the process synchronously.
            process->waitForFinished(1000);
        }
        delete process;
    }
    // m_wanted is false here, so the feed goes inactive and a pending push is dropped.
    updateFeed();
    if (m_clients != 0) {
        m_clients = 0;
        Q_EMIT clientsChanged();
    }
    if (wasListening)
        Q_EMIT statusChanged();
}

void LiveWebProcess::followSettings(const ProgramSettings &before, const ProgramSettings &now)
{
    const WebServerSettings &was = before.web;
    const WebServerSettings &is = now.web;
    // A server that stays on with the same port keeps running; its other settings are left alone
    // here.
    if (was == is)
        return;
    if (!is.ch_web_server) {
        if (was.ch_web_server)
            stop();
        return;
    }
    if (!was.ch_web_server || was.ed_web_port != is.ed_web_port) {
        setSettings(is);
        start(quint16(is.ed_web_port));
    }
}

bool LiveWebProcess::isActive() const
{
    return m_wanted && m_process && m_process->state() != QProcess::NotRunning;
}

qint64 LiveWebProcess::processId() const
{
    return m_process ? m_process->processId() : 0;
}

void LiveWebProcess::onFinished(int exitCode, int exitStatus)
{
    QProcess *process = m_process;
    m_process = nullptr;
    if (process) {
        process->disconnect(this);
        // Deleted later because this runs from the process's own signal.
        process->deleteLater();
    }
    m_listening = false;
    updateFeed();
    if (m_clients != 0) {
        m_clients = 0;
        Q_EMIT clientsChanged();
    }
    if (!m_wanted) {
        Q_EMIT statusChanged();
        return;
    }
    const qint64 now = Clock::monotonicMs();
    // A child that ran at least kStableMs starts the back-off over. In a crash loop the waits grow
    // from kFirstBackOffMs by doubling up to kMaxBackOffMs.
    if (now - m_startedAtMs >= kStableMs)
        m_backOffMs = kFirstBackOffMs;
    const QString how = exitStatus == int(QProcess::NormalExit) ? QStringLiteral("s kódem %1").arg(exitCode)
                                                                : QStringLiteral("pádem");
    // A process that cannot listen has said why; the reason is logged once, not at every retry.
    if (m_lastError.isEmpty() || m_lastError != m_reportedError || exitStatus != int(QProcess::NormalExit)) {
        logError(timeStamp()
            + QStringLiteral(" Webový server (lapora-live) skončil %1, nové spuštění za %2 s")
                  .arg(how)
                  .arg(m_backOffMs / 1000.0, 0, 'f', 0));
        if (!m_lastError.isEmpty())
            m_reportedError = m_lastError;
    }
    m_restartAtMs = now + m_backOffMs;
    m_restartTimer.start(int(m_backOffMs));
    m_backOffMs = std::min(m_backOffMs * 2, kMaxBackOffMs);
    Q_EMIT statusChanged();
}

void LiveWebProcess::restartIfDue()
{
    // Nothing to do once stopped, when a child already runs, or when no restart is scheduled.
    if (!m_wanted || m_process || m_restartAtMs < 0)
        return;
    const qint64 left = m_restartAtMs - Clock::monotonicMs();
    // The timer may fire before the due time; it is started again for what is left.
    if (left > 0) {
        m_restartTimer.start(int(left));
        return;
    }
    ++m_restarts;
    launch();
}

void LiveWebProcess::onStatusOutput()
{
    QProcess *process = m_process;
    if (!process)
        return;
    while (process->canReadLine()) {
        const QByteArray line = process->readLine(kStatusLineMax);
        statusLine(line.trimmed());
        // Handlers of the signals from statusLine() may stop or restart the server; the old
        // process is then read no further.
        if (process != m_process)
            return;
    }
    // A line without an end that is longer than any status line is not one.
    if (process->bytesAvailable() > kStatusLineMax)
        process->readAll();
}

void LiveWebProcess::statusLine(const QByteArray &line)
{
    // The first word picks the kind and the rest is its argument: "clients 3" sets 3 clients.
    // Unknown words are ignored, and a count that is not a number reads as 0.
    const qsizetype space = line.indexOf(' ');
    const QByteArray word = space < 0 ? line : line.left(space);
    const QString rest = space < 0 ? QString() : QString::fromUtf8(line.mid(space + 1));
    if (word == "listening") {
        m_listening = true;
        m_lastError.clear();
        m_reportedError.clear();
        Q_EMIT statusChanged();
    } else if (word == "error") {
        m_listening = false;
        // A repeated error changes nothing and is not logged again.
        if (rest != m_lastError) {
            m_lastError = rest;
            if (m_lastError != m_reportedError) {
                m_reportedError = m_lastError;
                logError(timeStamp() + QStringLiteral(" Webový server nelze spustit, ") + m_lastError);
            }
        }
        Q_EMIT statusChanged();
    } else if (word == "clients") {
        const int n = rest.toInt();
        if (n != m_clients) {
            m_clients = n;
            Q_EMIT clientsChanged();
        }
    } else if (word == "log") {
        logError(rest);
    }
}

void LiveWebProcess::setError(const QString &error)
{
    m_lastError = error;
    // Same once-per-message rule as the child's "error" lines.
    if (m_lastError != m_reportedError) {
        m_reportedError = m_lastError;
        logError(timeStamp() + QStringLiteral(" Webový server nelze spustit, ") + m_lastError);
    }
}

void LiveWebProcess::updateFeed()
{
    // While the process is restarted the race goes on: the pushes go on too, and the new process
    // starts with the newest.
    m_feed.setActive(m_wanted);
}

qint64 LiveWebProcess::unsentBytes() const
{
    return m_process ? m_process->bytesToWrite() : 0;
}

void LiveWebProcess::handPassings()
{
    if (!m_process || !m_passings)
        return;
    constexpr int kChunk = 500;
    // Writes passes in chunks of 500 while the unwritten bytes stay under kPassingsBacklog. A
    // chunk shorter than 500 means none are left; otherwise the bytesWritten slot continues once
    // the pipe drains.
    while (m_process->bytesToWrite() < kPassingsBacklog) {
        const QList<PassingRecord> passes = m_passings->passingsAfter(m_passingsHanded, kChunk);
        if (passes.isEmpty())
            return;
        QByteArray lines;
        for (const PassingRecord &p : passes)
            lines += "pass " + PassingJson::encode(p) + '\n';
        m_process->write(lines);
        m_passingsHanded = passes.last().seq;
        if (passes.size() < kChunk)
            return;
    }
}

void LiveWebProcess::hand()
{
    if (!m_process)
        return;
    // The passes first: a consumer told of a new race state finds its passes there already.
    handPassings();
    // A process that has not taken the last one gets only the newest, later.
    if (m_process->bytesToWrite() > 0) {
        m_newerWaiting = true;
        return;
    }
    m_newerWaiting = false;
    m_process->write(m_feed.currentJson() + '\n');
}

void LiveWebProcess::logError(const QString &line)
{
    // At kLogLimit the whole log is emptied before the new line goes in.
    if (errorLog.size() >= kLogLimit)
        errorLog.clear();
    errorLog.append(line);
    qCWarning(lcLive).noquote() << line;
}
