#include "race/lapentrytext.h"

#include <QStringList>

using namespace lapora;

namespace {

QString padField(const QString &field, int width)
{
    // The entry's own blanks surround the digits; they are not part of the number.
    const QString digits = field.trimmed();
    if (digits.isEmpty())
        return QString(width, u'0');
    return digits.rightJustified(width, u'0');
}

bool digitsAt(const QString &text, int from, int count, int *value)
{
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    *value = v;
    return true;
}

} // namespace

bool LapEntryText::isBlank(const QString &text)
{
    for (QChar c : text)
        if (c.isDigit())
            return false;
    return true;
}

QString LapEntryText::normalise(const QString &text)
{
    const int colon = text.indexOf(u':');
    const int dot = text.indexOf(u'.', qMax(colon, 0));
    if (colon < 0 || dot < 0)
        return text;
    return padField(text.left(colon), 2) + u':' + padField(text.mid(colon + 1, dot - colon - 1), 2) + u'.'
        + padField(text.mid(dot + 1), 3);
}

bool LapEntryText::isRefused(const QString &text)
{
    Ms value = 0;
    if (text.size() != kLength || text.contains(u' '))
        return true;
    // A text of the right shape that is zero is refused; one that does not parse at all (a
    // letter, seconds above 59) passes to the correction, which reports it as its error.
    return parse(text, &value) && value == 0;
}

bool LapEntryText::parse(const QString &text, Ms *value)
{
    if (text.size() != kLength || text.at(2) != u':' || text.at(5) != u'.')
        return false;
    int minutes = 0;
    int seconds = 0;
    int ms = 0;
    if (!digitsAt(text, 0, 2, &minutes) || !digitsAt(text, 3, 2, &seconds) || !digitsAt(text, 6, 3, &ms))
        return false;
    if (minutes > 59 || seconds > 59)
        return false;
    *value = hms(0, minutes, seconds, ms);
    return true;
}
