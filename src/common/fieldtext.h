#pragma once

#include <QString>

namespace lapora {

// The text cut to at most maxLength UTF-16 units, by whole user-perceived characters: a
// character (a surrogate pair, a letter with its combining accents, an emoji sequence) that
// would cross the limit is dropped whole, never split. A text within the limit is returned
// unchanged.
QString cutToLength(const QString &text, qsizetype maxLength);

} // namespace lapora
