#include "common/searchtext.h"

namespace lapora::SearchText {

QString folded(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            break;
        default:
            bare.append(c);
        }
    }
    return bare.toCaseFolded();
}

bool contains(const QString &text, const QString &search)
{
    return folded(text).contains(folded(search));
}

} // namespace lapora::SearchText
