#pragma once

#include "common/timevalue.h"

#include <QFile>
#include <QMutex>
#include <QString>
#include <QtGlobal>

// The program's log file: every line that goes through qDebug/qInfo/qWarning/qCritical (all
// "lapora.*" categories, the prompts, the store's and the settings' warnings) is appended with
// its local time stamp, level and category, and flushed at once, so that a program that was
// killed leaves every line written so far. The file is rotated by size: lapora.log, then
// lapora.log.1 (the newest old one) up to lapora.log.<files-1>.
//
// A write that fails (folder missing or read-only, disk full) never stops the program: the
// line is dropped, the file is closed and opened again at the first line after retryMs; the
// first line written after such a pause says how many lines were lost.
class LogFile
{
public:
    struct Limits {
        qint64 maxBytes = 1024 * 1024;
        int files = 5;
        qint64 retryMs = 5000;
    };

    explicit LogFile(const QString &path);
    LogFile(const QString &path, const Limits &limits);
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    QString path() const { return m_path; }

    // Appends one line (a message with line breaks gets its continuation lines indented).
    // Returns false when the line could not be written. Safe to call from any thread.
    bool append(const QString &line);
    // Formats a message and appends it.
    bool write(QtMsgType type, const char *category, const QString &message);

    // Lines not written since the last successful write.
    int droppedLines() const;

    // "2024-05-01 14:03:22.123 warning lapora.store: text".
    static QString formatLine(lapora::DateTimeMs when, QtMsgType type, const char *category, const QString &message);
    static const char *levelName(QtMsgType type);

    // Makes the Qt message handler write into log as well as to standard error (the handler that
    // was installed before keeps running). nullptr detaches the file; the handler stays in
    // place and only writes to standard error.
    static void install(LogFile *log);

private:
    bool writeLocked(const QByteArray &bytes);
    bool openLocked();
    void rotateLocked();
    QString numbered(int index) const;

    QString m_path;
    Limits m_limits;
    mutable QMutex m_mutex;
    QFile m_file;
    qint64 m_size = 0;
    int m_dropped = 0;
    bool m_failing = false;
    bool m_cutLine = false;
    qint64 m_retryAt = 0;
};
