#pragma once

#include <QString>
#include <QStringList>

// One in-memory log of the ramp service panel (the passes log or the port error log).
class ServiceLog
{
public:
    // Which lines the passes log keeps: "vše", "jen rampy", "jen relé".
    enum class Filter { All, RampsOnly, RelayOnly };

    static constexpr int kMaxLines = 1000;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    Filter filter() const { return m_filter; }
    void setFilter(Filter filter) { m_filter = filter; }
    bool acceptsRamps() const { return m_filter != Filter::RelayOnly; }
    bool acceptsRelay() const { return m_filter != Filter::RampsOnly; }

    // A line that makes the log longer than kMaxLines empties it, shown or not.
    void add(const QString &line);
    void clear() { m_lines.clear(); }
    const QStringList &lines() const { return m_lines; }

    // Writes the log as UTF-8 text, one line per entry.
    bool save(const QString &path, QString *error = nullptr) const;

private:
    bool m_enabled = false;
    Filter m_filter = Filter::All;
    QStringList m_lines;
};
