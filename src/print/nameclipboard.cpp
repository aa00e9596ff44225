/*
 * Keeps one program-wide names text in a function-local static string, which text, setText and
 * isEmpty all share.
 */
#include "print/nameclipboard.h"

namespace NameClipboard {

namespace {
QString &storage()
{
    static QString text;
    return text;
}
} // namespace

QString text()
{
    return storage();
}

void setText(const QString &namesText)
{
    storage() = namesText;
}

bool isEmpty()
{
    return storage().isEmpty();
}

} // namespace NameClipboard
