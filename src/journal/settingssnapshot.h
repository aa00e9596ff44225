#pragma once

#include "journal/journalrecord.h"

struct HardwareConfig;
struct ProgramSettings;
struct TrackSettings;

// The settings a race runs with, kept in the journal as the program writes its own files (the
// track's section, the program's race and service keys, the hardware inventory), so a replay
// reads them with the same code. The central archive's and web keys (a password among them)
// stay out.
namespace SettingsSnapshot {

// A Settings record of the time; false (and *error) when a temporary file could not be written.
bool capture(const TrackSettings &track, const ProgramSettings &program, const HardwareConfig &hardware,
    JournalRecord *out, QString *error = nullptr);
// The settings of a Settings record; `track` keeps what the record does not set.
bool restore(const JournalRecord &record, TrackSettings *track, ProgramSettings *program, HardwareConfig *hardware,
    QString *error = nullptr);

} // namespace SettingsSnapshot
