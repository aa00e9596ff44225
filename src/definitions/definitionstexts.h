#pragma once

#include <QString>

// Words and texts of the driver definitions that several places share.
namespace DefinitionsTexts {

// The word for n names: "jméno" for 1, "jména" for 2 to 4, "jmen" otherwise (0 and 5 or more).
QString nameCountWord(int n);
// n and its word: "3 jména".
QString nameCount(int n);

QString doneCaption(); // "Úspešně dokončeno."
QString confirmCaption(); // "Potvrďte požadovanou akci."

} // namespace DefinitionsTexts
