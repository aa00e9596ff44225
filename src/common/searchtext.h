#pragma once

#include <QString>

// Texts the staff search for (a driver's name in the race history): typed without care for
// case or accents, so "NOVAK", "novák" and "Novák" are the same search. Both the text searched
// for and the text searched in are folded the same way: the letters decomposed (NFD), the
// combining marks (háček, čárka, kroužek, ...) dropped, and the case folded. This is done here
// rather than by the database, whose case-insensitive comparisons know only ASCII.
namespace lapora::SearchText {

// The folded form: "Říha" → "riha", "NOVÁK" → "novak".
QString folded(const QString &text);

// Whether `text` contains `search` without regard to case and accents; an empty search is
// contained in every text.
bool contains(const QString &text, const QString &search);

} // namespace lapora::SearchText
