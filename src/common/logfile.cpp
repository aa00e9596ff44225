#include "common/logfile.h"

#include "common/clock.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <atomic>

namespace {

std::atomic<LogFile *> g_log { nullptr };
std::atomic<bool> g_handlerInstalled { false };
QtMessageHandler g_previousHandler = nullptr;
// A message raised while a line is being written (by the file code itself) must not come back
// into the log: it would wait for the lock its own thread holds.
thread_local bool t_writing = false;

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The file first: a fatal message ends the program inside the previous handler.
    LogFile *log = g_log.load();
    if (log && !t_writing) {
        t_writing = true;
        log->write(type, context.category, message);
        t_writing = false;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

QString twoDigits(qint64 value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

LogFile::LogFile(const QString &path)
    : LogFile(path, Limits())
{
}

LogFile::LogFile(const QString &path, const Limits &limits)
    : m_path(path)
    , m_limits(limits)
    , m_file(path)
{
    if (m_limits.files < 1)
        m_limits.files = 1;
}

LogFile::~LogFile()
{
    LogFile *self = this;
    g_log.compare_exchange_strong(self, nullptr);
}

const char *LogFile::levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "?";
}

QString LogFile::formatLine(lapora::DateTimeMs when, QtMsgType type, const char *category, const QString &message)
{
    const QDate date = lapora::toQDate(when);
    const lapora::Ms time = lapora::timeOfDay(when);
    const QString stamp = date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + twoDigits(time / lapora::kMsPerHour) + QLatin1Char(':') + twoDigits(time / lapora::kMsPerMinute % 60)
        + QLatin1Char(':') + twoDigits(time / lapora::kMsPerSecond % 60) + QLatin1Char('.')
        + QString::number(time % 1000).rightJustified(3, QLatin1Char('0'));
    // Every line of the file starts with a time stamp or, for the rest of a longer message, with
    // an indent.
    QString text = message;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\n    "));
    const QString name = category && *category ? QString::fromUtf8(category) : QStringLiteral("default");
    return stamp + QLatin1Char(' ') + QLatin1String(levelName(type)) + QLatin1Char(' ') + name + QLatin1String(": ")
        + text;
}

bool LogFile::write(QtMsgType type, const char *category, const QString &message)
{
    return append(formatLine(Clock::now(), type, category, message));
}

bool LogFile::append(const QString &line)
{
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    QMutexLocker locker(&m_mutex);
    if (m_failing && Clock::monotonicMs() < m_retryAt) {
        ++m_dropped;
        return false;
    }
    if (!m_file.isOpen() && !openLocked()) {
        ++m_dropped;
        return false;
    }
    if (m_dropped > 0) {
        const QString notice = formatLine(Clock::now(), QtWarningMsg, "lapora.log",
            QStringLiteral("%1 lines could not be written to the log").arg(m_dropped));
        bytes.prepend(notice.toUtf8() + '\n');
    }
    if (m_size > 0 && m_size + bytes.size() > m_limits.maxBytes) {
        rotateLocked();
        if (!m_file.isOpen() && !openLocked()) {
            ++m_dropped;
            return false;
        }
    }
    if (!writeLocked(bytes)) {
        ++m_dropped;
        return false;
    }
    m_dropped = 0;
    m_failing = false;
    return true;
}

int LogFile::droppedLines() const
{
    QMutexLocker locker(&m_mutex);
    return m_dropped;
}

bool LogFile::openLocked()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Unbuffered: each write goes straight to the system, so nothing waits in the program when
    // it is killed, and a full disk shows up in the write that hit it.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        m_failing = true;
        m_retryAt = Clock::monotonicMs() + m_limits.retryMs;
        return false;
    }
    m_size = m_file.size();
    return true;
}

bool LogFile::writeLocked(const QByteArray &bytes)
{
    QByteArray out = bytes;
    // A line cut short by an earlier failure is ended first, so the next line starts cleanly.
    if (m_cutLine)
        out.prepend('\n');
    const qint64 written = m_file.write(out);
    if (written == out.size()) {
        m_size += written;
        m_cutLine = false;
        return true;
    }
    if (written > 0) {
        m_size += written;
        m_cutLine = true;
    }
    m_file.close();
    m_failing = true;
    m_retryAt = Clock::monotonicMs() + m_limits.retryMs;
    return false;
}

QString LogFile::numbered(int index) const
{
    return index == 0 ? m_path : m_path + QLatin1Char('.') + QString::number(index);
}

void LogFile::rotateLocked()
{
    m_file.close();
    QFile::remove(numbered(m_limits.files - 1));
    for (int i = m_limits.files - 2; i >= 0; --i) {
        if (QFile::exists(numbered(i)))
            QFile::rename(numbered(i), numbered(i + 1));
    }
    // With a single file, or when the rename failed, the old lines make room for the new.
    if (QFile::exists(m_path))
        QFile::remove(m_path);
    m_size = 0;
    m_cutLine = false;
}

void LogFile::install(LogFile *log)
{
    if (!g_handlerInstalled.exchange(true))
        g_previousHandler = qInstallMessageHandler(messageHandler);
    g_log.store(log);
}
