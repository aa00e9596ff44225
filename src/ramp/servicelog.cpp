#include "ramp/servicelog.h"

#include <QSaveFile>

bool ServiceLog::trim()
{
    if (m_lines.size() <= kMaxLines)
        return false;
    m_lines.clear();
    return true;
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
