#pragma once

#include "common/timevalue.h"

#include <QString>

// The rules of a track record: when a race's best lap becomes the record, how a record time is
// typed in the record window, and the record limit of a named track.
namespace TrackRecordRule {

enum class Outcome {
    // The candidate is the new record: write it, and stop printing the previous holder's name.
    NewRecord,
    // No new record (not faster, detection off or the race not stored): print the holder's name.
    NoRecord,
    // The candidate beats the record but not the limit: nothing changes.
    Unchanged,
};

// candidate: the race's fastest lap strictly above the limit (kMissingTime when none).
Outcome decide(lapora::Ms candidate, lapora::Ms trackRecord, lapora::Ms limit, bool autoDetect, bool stored);

// What Enter makes of the time field's text ("mm:ss.zzz" with blanks where nothing was typed):
// minutes and seconds are padded with leading zeros, the thousandths with trailing zeros (they
// are a decimal fraction: "41.12" is 41.120 s); a part not typed is zeros. Always "mm:ss.zzz".
QString completeEntry(const QString &typed);
// The time of a field text, completed first; minutes may be 0..99 and seconds 0..99 as typed.
lapora::Ms entryTime(const QString &typed);
// A field left without a time: nothing is saved for it.
bool isBlankEntry(const QString &typed);
// The field text of a stored record: "mm:ss.zzz" as it stands, the older "ss.hh" as
// "00:ss.hh0"; anything else (no record) is an empty field.
QString editText(const QString &stored);

// The record limit of a named track, read from the track file (defaults 0 minutes, 10 seconds).
lapora::Ms limitOfTrack(const QString &trackIniPath, const QString &track);

} // namespace TrackRecordRule
