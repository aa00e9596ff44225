#pragma once

#include "common/timevalue.h"

#include <QString>

#include <optional>

class RaceArchive;

// The main window's commands that look up stored races and test the database, with their
// messages. The printing of a found race belongs to the printing code: these return its id.
namespace ArchiveCommands {

// "Tisk podle čísla": asks for the race number; returns the race to print with lap details, or
// nothing (cancelled, no digits enough, or not found: each with its message).
std::optional<QString> printByNumber(RaceArchive &archive);
// "Zobrazit časy předchozí jízdy": the race that started last in the current month, or nothing
// with the message "V aktuálním měsíci ještě nebyl uskutečněn žádný závod".
std::optional<QString> previousRace(RaceArchive &archive, lapora::DateTimeMs today);
// "Test databáze": runs the test and says how it went. Returns the result.
bool testDatabaseCommand(RaceArchive &archive, lapora::DateTimeMs today);
// The test at program start (when the program setting asks for it): says something only when it fails.
bool testDatabaseAtStart(RaceArchive &archive, lapora::DateTimeMs today);

} // namespace ArchiveCommands
