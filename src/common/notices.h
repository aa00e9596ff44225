#pragma once

#include "common/timevalue.h"

#include <QList>
#include <QObject>
#include <QString>

// What the race path (the ramp link, pass processing, the race engine, the lap editor, the
// backup and the outputs) has to tell the operator while races run. A notice never waits for an
// answer: it is kept in a list with its time, shown by the main window until the operator
// acknowledges it, and written to the log (category lapora.prompt, as the prompts are). Passes
// go on being handled while notices wait; questions are asked by the windows, before or after
// the race path runs.
class Notices : public QObject
{
    Q_OBJECT

public:
    enum class Severity { Information, Warning, Error };

    struct Entry {
        lapora::DateTimeMs time = 0;
        QString text;
        QString caption;
        Severity severity = Severity::Warning;
    };

    // The oldest notices make room beyond this many; the log keeps every one.
    static constexpr int kMaxEntries = 200;

    explicit Notices(QObject *parent = nullptr);

    // Keeps the notice, stamped with Clock::now(), and tells the windows.
    void post(const QString &text, const QString &caption, Severity severity = Severity::Warning);

    // The notices not yet acknowledged, oldest first.
    const QList<Entry> &entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // The most severe of the waiting notices (Information when none waits).
    Severity highest() const;

    // The operator has read them: the list empties.
    void acknowledge();

Q_SIGNALS:
    void posted(const Notices::Entry &entry);
    // The list changed (a notice came or the list was acknowledged).
    void changed();

private:
    QList<Entry> m_entries;
};

Q_DECLARE_METATYPE(Notices::Entry)
