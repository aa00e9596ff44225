#include "common/searchtext.h"

#include <array>

namespace lapora::SearchText {

namespace {

QString foldedSlowly(const QString &text)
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

// Latin-1 and Latin Extended-A (every Czech and Slovak letter) folded one character at a time:
// each of them decomposes on its own, so a text made only of them folds as its characters do.
// A race history search folds the names of thousands of races; normalising each text is the
// most of that work.
constexpr char16_t kTableEnd = 0x180;

const std::array<QString, kTableEnd> &foldedCharacters()
{
    static const std::array<QString, kTableEnd> table = [] {
        std::array<QString, kTableEnd> t;
        for (char16_t c = 0; c < kTableEnd; ++c)
            t[c] = foldedSlowly(QString(QChar(c)));
        return t;
    }();
    return table;
}

} // namespace

QString folded(const QString &text)
{
    const std::array<QString, kTableEnd> &table = foldedCharacters();
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= kTableEnd)
            return foldedSlowly(text);
        out += table[c.unicode()];
    }
    return out;
}

bool contains(const QString &text, const QString &search)
{
    return folded(text).contains(folded(search));
}

} // namespace lapora::SearchText
