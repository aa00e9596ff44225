/*
 * The main window's commands that find stored races or test the database through RaceArchive and
 * report the outcome with Prompt messages. Lookups return the race id, or nothing when the user
 * cancelled or nothing was found.
 */
#include "store/archivecommands.h"

#include "common/prompt.h"
#include "store/racearchive.h"
#include "store/tablenames.h"

namespace ArchiveCommands {

std::optional<QString> printByNumber(RaceArchive &archive)
{
    QString answer;
    // A cancelled or empty answer ends the command without a message.
    if (!Prompt::input(QStringLiteral("Vložte platné číslo závodu"),
            QStringLiteral("Zadejte číslo závodu a stiskněte Enter"), answer)
        || answer.isEmpty())
        return std::nullopt;
    // Only the digits of the trimmed answer are counted.
    QString digits;
    for (QChar c : answer.trimmed())
        if (c.isDigit())
            digits += c;
    // Four or more digits are needed; fewer end the command without a message.
    if (digits.size() <= 3)
        return std::nullopt;
    const QString caption = QStringLiteral("Neplatné číslo");
    // The table and the race are looked up with the answer as typed, not with the digits picked
    // out of it.
    const QString table = archive.monthTableHolding(answer);
    // The month's table must exist before the race is searched for in it.
    if (!archive.tableFileExists(table)) {
        Prompt::message(
            QStringLiteral("Databáze k tomuto číslu závodu nebyla nalezena"), caption, Prompt::Icon::Warning);
        return std::nullopt;
    }
    if (!archive.raceExists(answer, table)) {
        Prompt::message(QStringLiteral("Závod tohoto čísla nebyl v databázi nalezen"), caption, Prompt::Icon::Warning);
        return std::nullopt;
    }
    return answer;
}

std::optional<QString> previousRace(RaceArchive &archive, lapora::DateTimeMs today)
{
    // Only the table of the month named after today is searched.
    const QString id = archive.lastRaceId(TableNames::monthTableName(today));
    if (id.isEmpty()) {
        Prompt::message(QStringLiteral("V aktuálním měsíci ještě nebyl uskutečněn žádný závod"),
            QStringLiteral("Data nenalezena"), Prompt::Icon::Information);
        return std::nullopt;
    }
    return id;
}

bool testDatabaseCommand(RaceArchive &archive, lapora::DateTimeMs today)
{
    const bool ok = archive.testDatabase(today);
    // The outcome is reported either way.
    if (ok)
        Prompt::message(QStringLiteral("Zápis i čtení funguje bez závad "), QStringLiteral("Databaze OK"),
            Prompt::Icon::Information);
    else
        Prompt::message(QStringLiteral("Zápis a čtení databáze neprobíhá korektně. Restartujte prosím počítač "),
            QStringLiteral("Databaze Error"), Prompt::Icon::Error);
    return ok;
}

bool testDatabaseAtStart(RaceArchive &archive, lapora::DateTimeMs today)
{
    const bool ok = archive.testDatabase(today);
    // At start, only a failure is reported.
    if (!ok)
        Prompt::message(QStringLiteral("Zápis a čtení v databázi neprobíhá korektně, program nemůže ukládat údaje pro "
                                       "jejich další zpracování. Restartujte prosím počítač"),
            QStringLiteral("Databaze Error"), Prompt::Icon::Error);
    return ok;
}

} // namespace ArchiveCommands
