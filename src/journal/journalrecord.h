#pragma once

#include "common/timevalue.h"
#include "race/racejournal.h"
#include "ramp/passorigin.h"
#include "ramp/tprujezd.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One record of the passing journal.
struct JournalRecord {
    enum class Type : quint8 {
        Opened = 1, // the program opened the journal (a start, or a new day)
        Settings = 2, // the track, program and hardware settings in effect from now on
        Event = 3, // one event of the link, before it was handled
        Step = 4, // a command or timer step of the race engine
        RaceStarted = 5, // a race got its key and number
    };

    Type type = Type::Opened;
    lapora::DateTimeMs time = 0; // the PC's time when it was noted

    QString version; // Opened: the program's version

    // Settings: the INI texts as the program writes its files, and the current track's name.
    QString trackName;
    QByteArray trackIni;
    QByteArray programIni;
    QByteArray hardwareIni;

    TPrujezd event; // Event
    PassOrigin origin; // Event

    RaceJournal::StepRecord step; // Step

    QString raceId; // RaceStarted
    int raceNumber = 0; // RaceStarted
    lapora::DateTimeMs startTime = 0; // RaceStarted
};

// The journal file: a header, then records, each its payload's length and CRC-32 (both 32-bit
// little-endian) before the payload. A record is whole when its length and checksum hold; a kill
// in the middle of a write leaves a torn tail, which the next start cuts off. The writer makes
// room ahead with zeros; zeros after the last record are that room, not a torn record.
namespace JournalFormat {

QByteArray fileHeader();
// One framed record.
QByteArray encode(const JournalRecord &record);

struct ReadResult {
    QList<JournalRecord> records;
    qint64 wholeBytes = 0; // the header and every whole record
    qint64 paddingBytes = 0; // zeros after them: room the writer made ahead
    qint64 fileBytes = 0;
    bool badHeader = false; // not a journal (or a torn header)
    QString error; // a file that could not be read
    bool torn() const { return wholeBytes + paddingBytes < fileBytes; }
};
ReadResult read(const QByteArray &contents);
ReadResult readFile(const QString &path);

// "2026-12-14.lpj": the name of a day's journal file in the journal folder.
QString fileNameOf(lapora::DateTimeMs day);
// The day of a journal file's name; -1 for another name.
lapora::DateTimeMs dayOfFileName(const QString &fileName);

} // namespace JournalFormat
