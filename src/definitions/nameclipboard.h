#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The program's own clipboard of driver names (not the system clipboard): one names text of 99
// entries in kart order, each followed by a comma. It lives for the program run, empty at start.
// The driver definitions copy a coming race's names into it; the race history copies a stored
// race's names text into it unchanged; the driver definitions paste from it.
class NameClipboard : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QString text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    void setText(const QString &text);
    // The names of karts 1..99 (kart 1 first) as a names text.
    void setNames(const QStringList &names);

    // The 99 entries of a clipboard text, kart 1 first: each entry is the text before the next
    // comma; once no comma is left the remaining entries are empty, so text after the last comma
    // is never used and a text of fewer commas fills only as many karts.
    static QStringList entries(const QString &text);

Q_SIGNALS:
    void changed();

private:
    QString m_text;
};
