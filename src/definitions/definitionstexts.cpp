/*
 * Returns the Czech texts the driver definitions share; nameCount puts the number, one space and
 * the matching word together.
 */
#include "definitions/definitionstexts.h"

namespace DefinitionsTexts {

QString nameCountWord(int n)
{
    if (n == 1)
        return QStringLiteral("jméno");
    if (n >= 2 && n <= 4)
        return QStringLiteral("jména");
    // Negative counts also end up here.
    return QStringLiteral("jmen");
}

QString nameCount(int n)
{
    return QString::number(n) + u' ' + nameCountWord(n);
}

QString doneCaption()
{
    return QStringLiteral("Úspešně dokončeno.");
}

QString confirmCaption()
{
    return QStringLiteral("Potvrďte požadovanou akci.");
}

} // namespace DefinitionsTexts
