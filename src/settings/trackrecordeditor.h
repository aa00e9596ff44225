#pragma once

#include "common/timevalue.h"

#include <QString>

class TrackManager;

// What the record window does with the current track's record, without the window: the values
// it shows when it opens, saving what the operator entered, and the record reset. The record
// keys (rekord, cislo, jmeno) are written here and by the end-of-race record rule only; the
// current track's record values in TrackManager follow every write.
class TrackRecordEditor
{
public:
    // programIni: lapora.ini, where ch_jmeno ("Tisknout rekordmana na reportu") lives.
    TrackRecordEditor(TrackManager &tracks, const QString &programIni);

    struct Shown {
        QString track;
        QString timeText; // "mm:ss.zzz", or empty without a record
        QString name;
        bool printName = false; // ch_jmeno
        bool resetEnabled = false; // the record-present flag
        bool hintEnabled = false; // F12 quick save: only with a holder's name
    };

    // Reads the current track's record keys and ch_jmeno; remembers the time for save().
    Shown open();

    // Every change of the record written to the track file is handed to the track manager's
    // audit hook (kinds record_edit and record_reset).
    //
    // "Uložit a zavřít". Refuses (with the message, returning false) a time below the limit
    // of the record set in the settings window. Otherwise writes the name and the time ("mm:ss.zzz")
    // unless the field was left blank, empties cislo when the time differs from the one shown
    // at open(), and writes ch_jmeno. The time is completed as Enter completes it.
    bool save(const QString &timeText, const QString &name, bool printName);

    // "Vymazání aktuálního rekordu": asks, and on Yes erases the three record keys. Returns true
    // when the record was reset.
    bool resetRecord();

    static bool readNameFlag(const QString &programIni);
    static bool writeNameFlag(const QString &programIni, bool value);

private:
    // The record as the track file holds it: "mm:ss.zzz name" (empty without a record) and cislo.
    struct Stored {
        QString text;
        QString raceId;
    };
    Stored stored(const QString &track) const;
    static QString recordText(const QString &time, const QString &name);
    // Hands a change of the record to the track manager's audit hook.
    void noteChange(const QString &kind, const QString &track, const Stored &before, const QString &after);
    void followFile();

    TrackManager &m_tracks;
    QString m_programIni;
    lapora::Ms m_timeAtOpen = lapora::kMissingTime;
};
