/*
 * Cuts text at the last grapheme boundary that lies at or before maxLength, found by stepping
 * QTextBoundaryFinder forward. When the first character alone is too long, the result is empty.
 */
#include "common/fieldtext.h"

#include <QTextBoundaryFinder>

namespace lapora {

QString cutToLength(const QString &text, qsizetype maxLength)
{
    if (text.size() <= maxLength)
        return text;
    if (maxLength <= 0)
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0 && next <= maxLength; next = finder.toNextBoundary())
        end = next;
    return text.left(end);
}

} // namespace lapora
