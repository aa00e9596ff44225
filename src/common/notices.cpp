/*
 * Keeps the operator's notices in a bounded list: post() logs each one under lapora.prompt,
 * appends it, trims the oldest entries and signals the windows, while acknowledge() empties the
 * list and signals again.
 */
#include "common/notices.h"

#include "common/clock.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcNotice, "lapora.prompt")

const char *severityName(Notices::Severity severity)
{
    switch (severity) {
    case Notices::Severity::Information:
        return "information";
    case Notices::Severity::Warning:
        return "warning";
    case Notices::Severity::Error:
        return "error";
    }
    return "?";
}

} // namespace

Notices::Notices(QObject *parent)
    : QObject(parent)
{
}

void Notices::post(const QString &text, const QString &caption, Severity severity)
{
    Entry entry { Clock::now(), text, caption, severity };
    // Information is logged at info level; warnings and errors are logged at warning level.
    if (severity == Severity::Information)
        qCInfo(lcNotice).noquote() << "notice" << severityName(severity) << "[" << caption << "]" << text;
    else
        qCWarning(lcNotice).noquote() << "notice" << severityName(severity) << "[" << caption << "]" << text;
    m_entries.append(entry);
    // Trimming drops as many entries as needed from the front: at 201 entries one goes, so the
    // newest is always kept.
    if (m_entries.size() > kMaxEntries)
        m_entries.remove(0, m_entries.size() - kMaxEntries);
    // Emitted after trimming, so a slot reading entries() already sees the bounded list.
    Q_EMIT posted(entry);
    Q_EMIT changed();
}

Notices::Severity Notices::highest() const
{
    Severity top = Severity::Information;
    // The enum's order Information < Warning < Error lets std::max pick the most severe.
    for (const Entry &e : m_entries)
        top = std::max(top, e.severity);
    return top;
}

void Notices::acknowledge()
{
    // Acknowledging an empty list logs nothing and emits no changed().
    if (m_entries.isEmpty())
        return;
    qCInfo(lcNotice) << "notices acknowledged:" << m_entries.size();
    m_entries.clear();
    Q_EMIT changed();
}
