#pragma once

#include "common/timevalue.h"

class RaceArchive;
class RunBackup;

// The start-up check of the tables: creates the month race and PIT tables of this month and
// the next, top10, definice, the audit trail and aktivni where they are missing, deletes old driver definitions
// and old running-race backups. A table that cannot be created is reported in a message box
// (caption "Databáze Erorr") and the start-up goes on. Returns true when every table exists
// afterwards.
bool ensureTables(RaceArchive &archive, RunBackup &backup, lapora::DateTimeMs today, int backupTimeLife);
