/*
 * Checks typed driver names, cleans names that come from elsewhere, and builds or splits the
 * comma-separated names text of kNamesInText karts. namesText passes every name through
 * forStoring, which removes every comma, so the separators it writes are exactly kNamesInText.
 */
#include "common/drivername.h"

#include "common/prompt.h"

namespace lapora::DriverName {

bool isAcceptable(const QString &name)
{
    return !name.contains(kSeparator);
}

QString refusalText()
{
    return QStringLiteral("Jméno jezdce nesmí obsahovat čárku (čárka odděluje jména jezdců v uloženém závodě).")
        + QLatin1Char('\r') + QStringLiteral("Napište jméno bez čárky, např. „Novák Jan“.");
}

QString refusalCaption()
{
    return QStringLiteral("Neplatné jméno jezdce");
}

bool acceptTyped(const QString &name)
{
    if (isAcceptable(name))
        return true;
    Prompt::message(refusalText(), refusalCaption(), Prompt::Icon::Warning);
    return false;
}

namespace {

// Walks UTF-16 units: a high surrogate followed by a low one is skipped as a pair, and any other
// surrogate unit, high or low, counts as broken.
bool hasBrokenSurrogate(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

} // namespace

QString forStoring(const QString &name)
{
    const bool comma = name.contains(kSeparator);
    if (!comma && !hasBrokenSurrogate(name))
        return name;
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // For "Novák , Jan": the blank before the comma is chopped from out, one blank is added,
        // and the blanks after it are skipped, which gives "Novák Jan".
        if (c == kSeparator) {
            while (!out.isEmpty() && out.back().isSpace())
                out.chop(1);
            out += u' ';
            while (i + 1 < name.size() && name.at(i + 1).isSpace())
                ++i;
        } else if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            out += c;
            out += name.at(++i);
        } else if (!c.isSurrogate()) {
            out += c;
        }
    }
    // Only a name that held a comma is trimmed; a name cleaned only of surrogates keeps its
    // leading and trailing blanks.
    return comma ? out.trimmed() : out;
}

QString namesText(const QStringList &names)
{
    QString text;
    for (int k = 0; k < kNamesInText; ++k)
        text += forStoring(names.value(k)) + kSeparator;
    return text;
}

bool isNamesText(const QString &text)
{
    // Only separators are counted, so any text with exactly kNamesInText commas passes, whatever
    // stands between them.
    return text.count(kSeparator) == kNamesInText;
}

QStringList namesFromText(const QString &text)
{
    // A text with fewer pieces gives empty names for the missing karts, because value() returns an
    // empty string past the end.
    const QStringList entries = text.split(kSeparator);
    QStringList names;
    names.reserve(kNamesInText);
    for (int k = 0; k < kNamesInText; ++k)
        names.append(entries.value(k));
    return names;
}

} // namespace lapora::DriverName
