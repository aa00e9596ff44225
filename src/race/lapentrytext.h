#pragma once

#include "common/timevalue.h"

#include <QString>

// The lap time typed into the correction dialog: "mm:ss.zzz", nine characters with the
// separators, blanks shown as spaces.
class LapEntryText
{
public:
    static constexpr int kLength = 9;

    // What Enter in the entry does: each of minutes, seconds and milliseconds that holds
    // digits is left-padded with "0" to its width, a blank one becomes zeros ("  :  .   "
    // becomes "00:00.000", " 5:  .   " becomes "05:00.000"). A field with a blank between its
    // digits stays as typed; the entry then remains refused.
    static QString normalise(const QString &text);
    // True when no digit has been typed.
    static bool isBlank(const QString &text);
    // The dialog refuses an entry that is incomplete (a blank anywhere) or zero.
    static bool isRefused(const QString &text);
    // Minutes (characters 1-2), seconds (4-5) and milliseconds (7-9) as a lap time. False for
    // a text that does not have that shape, or minutes or seconds above 59.
    static bool parse(const QString &text, lapora::Ms *value);
};
