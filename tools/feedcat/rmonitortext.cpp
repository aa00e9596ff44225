/*
 * Splits RMonitor record lines into fields and renders the record types it knows as a padded title
 * followed by named fields. describe looks up the first field in a static table and falls back to
 * the raw line.
 */
#include "rmonitortext.h"

#include <QHash>

QStringList RMonitorText::fields(const QByteArray &line)
{
    QStringList out;
    QByteArray field;
    bool quoted = false;
    // Quotes only toggle quoting and are not copied, so a comma inside quotes stays in the field:
    // $G,3,"12",14,"01:12:47.872" gives $G, 3, 12, 14 and 01:12:47.872.
    for (const char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            out.append(QString::fromUtf8(std::exchange(field, {})));
        else
            field += c;
    }
    // The last field is always appended, so an empty line yields one empty field.
    out.append(QString::fromUtf8(field));
    return out;
}

QString RMonitorText::describe(const QByteArray &line)
{
    struct Layout {
        const char *title;
        QStringList names;
    };
    static const QHash<QString, Layout> layouts {
        { QStringLiteral("$I"), { "reset", { "time", "date" } } },
        { QStringLiteral("$B"), { "run", { "number", "description" } } },
        { QStringLiteral("$C"), { "class", { "number", "description" } } },
        { QStringLiteral("$E"), { "setting", { "name", "value" } } },
        { QStringLiteral("$A"),
            { "competitor", { "reg", "number", "transponder", "first", "last", "nationality", "class" } } },
        { QStringLiteral("$COMP"),
            { "competitor", { "reg", "number", "class", "first", "last", "nationality", "extra" } } },
        { QStringLiteral("$G"), { "position", { "pos", "reg", "laps", "total" } } },
        { QStringLiteral("$H"), { "best lap", { "pos", "reg", "lap", "time" } } },
        { QStringLiteral("$J"), { "passing", { "reg", "lap time", "total" } } },
        { QStringLiteral("$F"), { "heartbeat", { "laps to go", "time to go", "time", "race time", "flag" } } },
    };
    const QStringList f = fields(line);
    const auto it = layouts.find(f.value(0));
    if (it == layouts.end())
        return QString::fromUtf8(line);
    // Pads the title to 11 characters so the fields line up across record types.
    QString out = QString::fromLatin1(it->title).leftJustified(11);
    for (int i = 0; i < it->names.size(); ++i) {
        if (i > 0)
            out += QStringLiteral("  ");
        // A missing field prints as ?, and fields beyond the layout are ignored; $J,"12" gives
        // passing, then reg "12", lap time ? and total ?.
        out += it->names[i] + u' ' + (i + 1 < f.size() ? u'"' + f[i + 1] + u'"' : QStringLiteral("?"));
    }
    return out;
}
