/*
 * Keeps one service log's lines in memory and writes them through QSaveFile, which replaces the
 * target file only when commit succeeds.
 */
#include "ramp/servicelog.h"

#include <QSaveFile>

void ServiceLog::add(const QString &line)
{
    m_lines.append(line);
    if (m_lines.size() > kMaxLines)
        m_lines.clear();
}

bool ServiceLog::save(const QString &path, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray bytes;
    for (const QString &line : m_lines) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    file.write(bytes);
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
