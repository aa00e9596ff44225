#pragma once

#include <QString>
#include <QStringList>

// Driver names as the program takes them from the operator and writes them into names texts.
// A names text (the running-race backup's and the stored race's Jezdci, the names clipboard)
// holds the names of karts 1..99 in order, each followed by a comma, so a comma inside a name
// would move every later name to the next kart. Typed names with a comma are refused; names
// that come from elsewhere (older files and tables) are made safe before they are written.
namespace lapora::DriverName {

inline constexpr QChar kSeparator = u',';
inline constexpr int kNamesInText = 99;

// Whether a typed name can be taken as it is (it holds no comma).
bool isAcceptable(const QString &name);
// The refusal of a name with a comma, with its caption.
QString refusalText();
QString refusalCaption();
// Checks a typed name: an unacceptable one is refused through the prompt interface (warning
// icon) and false is returned.
bool acceptTyped(const QString &name);

// The name as it may be written: each comma, with the blanks around it, becomes one blank
// ("Novák, Jan" → "Novák Jan": what the operator meant, never longer than the name, and no
// separator of any text the program writes), the result trimmed. Half of a split character (an
// unpaired surrogate) is dropped: a database would merge it with the separator after it. A name
// without either is returned unchanged.
QString forStoring(const QString &name);

// The names text of the given names, kart 1 first: exactly kNamesInText entries (missing ones
// empty, extra ones ignored), each made safe by forStoring and followed by a comma.
QString namesText(const QStringList &names);
// Whether a text has the shape of a names text: exactly kNamesInText separators.
bool isNamesText(const QString &text);
// The kNamesInText entries of a names text, kart 1 first (missing entries empty).
QStringList namesFromText(const QString &text);

} // namespace lapora::DriverName
