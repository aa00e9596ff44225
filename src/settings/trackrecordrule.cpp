/*
 * Decides whether a race's fastest lap becomes the track record, and turns the record window's
 * time field text into a "mm:ss.zzz" string and a time. split cuts the typed text at the first
 * colon and at the first dot after it, keeping only digits in each part. completeEntry pads those
 * parts, and entryTime reads the padded text at fixed positions. editText goes the other way,
 * turning a stored record back into field text through parseRecordText, and limitOfTrack reads the
 * limit keys of one track's section.
 */
#include "settings/trackrecordrule.h"

#include "settings/tracksettings.h"

#include <QRegularExpression>
#include <QStringList>

using namespace lapora;

namespace TrackRecordRule {

Outcome decide(Ms candidate, Ms trackRecord, Ms limit, bool autoDetect, bool stored)
{
    // A candidate equal to the record is not a new record: a candidate of 41.120 s against a
    // record of 41.120 s gives NoRecord.
    if (!autoDetect || !stored || candidate >= trackRecord)
        return Outcome::NoRecord;
    // With a limit of 10 s, a candidate of 9.500 s that beats a record of 12.000 s gives
    // Unchanged, and a candidate of 11.000 s gives NewRecord.
    return limit < candidate ? Outcome::NewRecord : Outcome::Unchanged;
}

namespace {

struct Parts {
    QString minutes;
    QString seconds;
    QString thousandths;
};

QString digitsOnly(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (c.isDigit())
            out.append(c);
    return out;
}

Parts split(const QString &typed)
{
    Parts p;
    const int colon = typed.indexOf(QLatin1Char(':'));
    const QString head = colon < 0 ? typed : typed.left(colon);
    const QString rest = colon < 0 ? QString() : typed.mid(colon + 1);
    const int dot = rest.indexOf(QLatin1Char('.'));
    // Minutes keep the last two digits typed, so "123" becomes "23".
    p.minutes = digitsOnly(head).right(2);
    // Seconds keep the first two digits and thousandths the first three, so ":4567.12345" gives
    // "45" and "123".
    p.seconds = digitsOnly(dot < 0 ? rest : rest.left(dot)).left(2);
    p.thousandths = digitsOnly(dot < 0 ? QString() : rest.mid(dot + 1)).left(3);
    return p;
}

} // namespace

QString completeEntry(const QString &typed)
{
    const Parts p = split(typed);
    // "1:41.12" becomes "01:41.120", and an empty text becomes "00:00.000".
    return p.minutes.rightJustified(2, QLatin1Char('0')) + QLatin1Char(':')
        + p.seconds.rightJustified(2, QLatin1Char('0')) + QLatin1Char('.')
        + p.thousandths.leftJustified(3, QLatin1Char('0'));
}

Ms entryTime(const QString &typed)
{
    const QString text = completeEntry(typed);
    // The completed text always has minutes at 0, seconds at 3 and thousandths at 6, each of fixed
    // width.
    return hms(0, text.mid(0, 2).toInt(), text.mid(3, 2).toInt(), text.mid(6, 3).toInt());
}

bool isBlankEntry(const QString &typed)
{
    static const QStringList blanks { QStringLiteral("  :  "), QStringLiteral("00:00"), QStringLiteral("00:00.000"),
        QStringLiteral(" :  .   "), QStringLiteral("  :  .   "), QStringLiteral(":."), QString() };
    // The match is exact, so "0:00.000" is not in the list and does not count as blank.
    return blanks.contains(typed);
}

QString editText(const QString &stored)
{
    const QString text = stored.trimmed();
    static const QRegularExpression full(QStringLiteral("^\\d\\d:\\d\\d\\.\\d\\d\\d$"));
    // Text already in the complete form is returned as it stands, without parsing.
    if (full.match(text).hasMatch())
        return text;
    const TrackRecord record = parseRecordText(text);
    if (!record.present)
        return QString();
    // The older "ss.hh" form already comes back as nine characters ("00:ss.hh0"); a shorter full
    // form such as "1:5.3" is padded to "01:05.300".
    return record.displayText.size() == 9 ? record.displayText : completeEntry(record.displayText);
}

Ms limitOfTrack(const QString &trackIniPath, const QString &track)
{
    const QString name = track.trimmed();
    int minutes = 0;
    // These start values are the defaults of 0 minutes and 10 seconds, kept when the section does
    // not set the keys.
    int seconds = 10;
    TrackFile(trackIniPath).readKeys([&](const IniKeyReader &reader) {
        reader.integer(name, "rekordLim_minuty", minutes, 0, 99);
        reader.integer(name, "rekordLim_sekundy", seconds, 0, 59);
    });
    return hms(0, minutes, seconds);
}

} // namespace TrackRecordRule
