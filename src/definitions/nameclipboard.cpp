/*
 * Holds the name clipboard as a single text and emits changed on every set. entries splits such a
 * text back into one entry per kart.
 */
#include "definitions/nameclipboard.h"

#include "common/drivername.h"

void NameClipboard::setText(const QString &text)
{
    m_text = text;
    Q_EMIT changed();
}

void NameClipboard::setNames(const QStringList &names)
{
    setText(lapora::DriverName::namesText(names));
}

QStringList NameClipboard::entries(const QString &text)
{
    QStringList out;
    out.reserve(lapora::DriverName::kNamesInText);
    qsizetype from = 0;
    for (int k = 0; k < lapora::DriverName::kNamesInText; ++k) {
        const qsizetype comma = from < 0 ? -1 : text.indexOf(lapora::DriverName::kSeparator, from);
        // Once a separator is missing, from becomes -1 and every later slot is empty. Text after
        // the last separator is never taken.
        if (comma < 0) {
            from = -1;
            out.append(QString());
            continue;
        }
        out.append(text.mid(from, comma - from));
        from = comma + 1;
    }
    return out;
}
