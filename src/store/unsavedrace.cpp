/*
 * Keeps a finished race that the archive did not take in a JSON file of its own, and brings it
 * back at the next start. write() puts the month table, race state, lap table, pit log, manual
 * changes and extras into one JSON object and hands the bytes to AtomicFile. read() refuses a file
 * with a broken body, a different format or no race id, and otherwise rebuilds every member from
 * scratch. findRecoveryFiles() reads each matching file of a folder and prepares the operator's
 * message for it. storeFound() then saves a readable race into the archive, unless the archive
 * already has it, and deletes the file only after that.
 */
#include "store/unsavedrace.h"

#include "common/atomicfile.h"
#include "store/racearchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Recovery files are recognised only by this prefix and kSuffix: fileName() builds names from them
// and filesIn() lists by the same pattern.
const QString kPrefix = QStringLiteral("neulozeny_zavod_");
const QString kSuffix = QStringLiteral(".json");
// read() rejects any file whose format field differs from this number, so a change of the layout
// needs a new value here.
constexpr int kFormat = 1;

// Used for every time, duration and price field, so read() must use msOf() for the same keys.
QJsonValue ms(qint64 value)
{
    // Whole numbers as text, exact whatever reads the file.
    return QString::number(value);
}

// Reads what ms() wrote. A missing, non-string or non-numeric value gives 0, which is how fields
// absent from a file come back as zero.
qint64 msOf(const QJsonValue &value)
{
    return value.toString().toLongLong();
}

} // namespace

// One file per race id, so a second write for the same race replaces the first.
QString UnsavedRace::fileName(const QString &raceId)
{
    return kPrefix + raceId + kSuffix;
}

// Only plain files matching prefix*suffix, sorted by name, which means by race id. They are
// returned as full paths within the folder.
QStringList UnsavedRace::filesIn(const QString &folder)
{
    QStringList files = QDir(folder).entryList({ kPrefix + QLatin1Char('*') + kSuffix }, QDir::Files, QDir::Name);
    for (QString &f : files)
        f = QDir(folder).filePath(f);
    return files;
}

// Builds the whole object in memory, then hands it to AtomicFile in one call; its result and error
// text are passed back unchanged.
bool UnsavedRace::write(const QString &path, QString *error) const
{
    QJsonObject o;
    o[QStringLiteral("format")] = kFormat;
    o[QStringLiteral("monthTable")] = monthTable;
    o[QStringLiteral("raceId")] = race.RaceId;
    o[QStringLiteral("raceNumber")] = race.RaceNumber;
    o[QStringLiteral("raceDate")] = ms(race.RaceDate);
    o[QStringLiteral("start")] = ms(race.StartTime);
    o[QStringLiteral("end")] = ms(race.EndTime);
    o[QStringLiteral("coolDown")] = ms(race.CoolDown);
    o[QStringLiteral("virtualDuration")] = ms(race.VirtualDuration);
    o[QStringLiteral("raceLaps")] = race.RaceLaps;
    o[QStringLiteral("lapLength")] = race.LapLength;
    o[QStringLiteral("track")] = race.TrackName;
    o[QStringLiteral("autostartKart")] = race.AutostartKart;

    QJsonArray names;
    // Array index 0 holds kart 1, so the array has kMaxKart entries; read() undoes the same shift.
    for (int k = 1; k <= RaceData::kMaxKart; ++k)
        names.append(data.DriverName[k]);
    o[QStringLiteral("names")] = names;
    QJsonArray laps;
    // Rows run from 0 to leaderLapCount() inclusive, and row 0 is the zero lap. With the leader at
    // 3 laps there are 4 rows, each with kMaxKart columns.
    const int n = data.leaderLapCount();
    for (int lap = 0; lap <= n; ++lap) {
        QJsonArray row;
        for (int k = 1; k <= RaceData::kMaxKart; ++k)
            row.append(ms(data.lap(lap, k)));
        laps.append(row);
    }
    o[QStringLiteral("laps")] = laps;

    QJsonArray pits;
    // Pit events are kept in log order; read() appends them back in the same order.
    for (const PitEvent &e : pitLog) {
        QJsonObject p;
        p[QStringLiteral("kart")] = e.kart;
        p[QStringLiteral("direction")] = e.direction;
        p[QStringLiteral("entry")] = ms(e.entryTime);
        p[QStringLiteral("exit")] = ms(e.exitTime);
        p[QStringLiteral("visit")] = e.visitNumber;
        p[QStringLiteral("status")] = e.status;
        p[QStringLiteral("laps")] = e.lapsSoFar;
        p[QStringLiteral("ramp")] = e.ramp;
        pits.append(p);
    }
    o[QStringLiteral("pits")] = pits;
    QJsonArray changes;
    // No race id is written per change: read() gives every change the race's own id.
    for (const AuditEntry &e : data.ManualChanges) {
        QJsonObject c;
        c[QStringLiteral("time")] = ms(e.time);
        c[QStringLiteral("kind")] = e.kind;
        c[QStringLiteral("description")] = e.description;
        c[QStringLiteral("kart")] = e.kart;
        c[QStringLiteral("lap")] = e.lap;
        c[QStringLiteral("old")] = e.oldValue;
        c[QStringLiteral("new")] = e.newValue;
        changes.append(c);
    }
    o[QStringLiteral("changes")] = changes;
    o[QStringLiteral("price")] = ms(extras.priceUnits);
    o[QStringLiteral("currency")] = extras.currency;
    o[QStringLiteral("note")] = extras.note;
    o[QStringLiteral("version")] = extras.version;
    o[QStringLiteral("savedAt")] = ms(extras.savedAt);
    return AtomicFile::write(path, QJsonDocument(o).toJson(), error);
}

// Every failure returns before any member is assigned, so on false the object keeps its previous
// contents.
bool UnsavedRace::read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QJsonParseError parse;
    // A body that does not parse gives a null document. object() of a null or array document is
    // empty, so the checks below still have something to test.
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    const QJsonObject o = doc.object();
    // The error is the parser's text when the JSON is broken, and a fixed text when it parses but
    // is of another format or has an empty raceId.
    if (doc.isNull() || o.value(QStringLiteral("format")).toInt() != kFormat
        || o.value(QStringLiteral("raceId")).toString().isEmpty()) {
        if (error)
            *error = doc.isNull() ? parse.errorString() : QStringLiteral("neznámý formát souboru");
        return false;
    }
    monthTable = o.value(QStringLiteral("monthTable")).toString();
    // Reset first, so members of RaceState that the file does not carry get their defaults rather
    // than the values of a previously read race.
    race = RaceState();
    race.RaceId = o.value(QStringLiteral("raceId")).toString();
    race.RaceNumber = o.value(QStringLiteral("raceNumber")).toInt();
    race.RaceDate = msOf(o.value(QStringLiteral("raceDate")));
    race.StartTime = msOf(o.value(QStringLiteral("start")));
    race.EndTime = msOf(o.value(QStringLiteral("end")));
    race.CoolDown = msOf(o.value(QStringLiteral("coolDown")));
    race.VirtualDuration = msOf(o.value(QStringLiteral("virtualDuration")));
    race.RaceLaps = o.value(QStringLiteral("raceLaps")).toInt();
    race.LapLength = o.value(QStringLiteral("lapLength")).toInt();
    race.TrackName = o.value(QStringLiteral("track")).toString();
    race.AutostartKart = o.value(QStringLiteral("autostartKart")).toInt();

    // Also empties ManualChanges, which the loop below only appends to.
    data = RaceData();
    const QJsonArray names = o.value(QStringLiteral("names")).toArray();
    // Names beyond kMaxKart are ignored, and missing ones stay empty.
    for (int k = 1; k <= RaceData::kMaxKart && k - 1 < names.size(); ++k)
        data.DriverName[k] = names.at(k - 1).toString();
    const QJsonArray laps = o.value(QStringLiteral("laps")).toArray();
    // Rows beyond what validLap() accepts are dropped, and so are columns beyond kMaxKart. Cells a
    // short row leaves out stay at their defaults.
    for (int lap = 0; lap < laps.size() && RaceData::validLap(lap); ++lap) {
        const QJsonArray row = laps.at(lap).toArray();
        for (int k = 1; k <= RaceData::kMaxKart && k - 1 < row.size(); ++k)
            data.setLap(lap, k, msOf(row.at(k - 1)));
    }
    // Cleared because the loop only appends.
    pitLog.clear();
    for (const QJsonValue &v : o.value(QStringLiteral("pits")).toArray()) {
        const QJsonObject p = v.toObject();
        PitEvent e;
        e.kart = p.value(QStringLiteral("kart")).toInt();
        e.direction = p.value(QStringLiteral("direction")).toString();
        e.entryTime = msOf(p.value(QStringLiteral("entry")));
        e.exitTime = msOf(p.value(QStringLiteral("exit")));
        e.visitNumber = p.value(QStringLiteral("visit")).toInt();
        e.status = p.value(QStringLiteral("status")).toString();
        e.lapsSoFar = p.value(QStringLiteral("laps")).toInt();
        e.ramp = p.value(QStringLiteral("ramp")).toInt();
        pitLog.append(e);
    }
    // A file written before the manual changes were kept has none.
    for (const QJsonValue &v : o.value(QStringLiteral("changes")).toArray()) {
        const QJsonObject c = v.toObject();
        AuditEntry e;
        e.time = msOf(c.value(QStringLiteral("time")));
        e.kind = c.value(QStringLiteral("kind")).toString();
        e.description = c.value(QStringLiteral("description")).toString();
        e.raceId = race.RaceId;
        e.kart = c.value(QStringLiteral("kart")).toInt();
        e.lap = c.value(QStringLiteral("lap")).toInt();
        e.oldValue = c.value(QStringLiteral("old")).toString();
        e.newValue = c.value(QStringLiteral("new")).toString();
        data.ManualChanges.append(e);
    }
    // The price goes through msOf() because write() stored it as text like the times.
    extras.priceUnits = msOf(o.value(QStringLiteral("price")));
    extras.currency = o.value(QStringLiteral("currency")).toString();
    extras.note = o.value(QStringLiteral("note")).toString();
    extras.version = o.value(QStringLiteral("version")).toString();
    extras.savedAt = msOf(o.value(QStringLiteral("savedAt")));
    return true;
}

// For an unreadable file, race is still default-constructed, so the name is used instead.
// completeBaseName drops only the last suffix: a path ending in neulozeny_zavod_12.json gives
// neulozeny_zavod_12.
QString UnsavedRaceFile::number() const
{
    return readable ? QString::number(race.race.RaceNumber) : QFileInfo(path).completeBaseName();
}

// Each file is read once here and the parsed race kept in the result, so storeFound() needs no
// second read. Unreadable files are listed too, each with an error message instead of a question.
QList<UnsavedRaceFile> UnsavedRace::findRecoveryFiles(const QString &folder)
{
    QList<UnsavedRaceFile> found;
    for (const QString &path : filesIn(folder)) {
        UnsavedRaceFile f;
        f.path = path;
        QString error;
        // A failed read leaves f.race default-constructed, since read() returns before assigning
        // anything.
        f.readable = f.race.read(path, &error);
        if (!f.readable) {
            f.message = { QStringLiteral("Záchranný soubor neuloženého závodu ") + QDir::toNativeSeparators(path)
                    + QStringLiteral(" nelze přečíst: ") + error,
                QStringLiteral("Chyba"), Prompt::Icon::Error };
        } else {
            // The question names the race by number, id and track, which all come from the file
            // just read.
            const RaceState &r = f.race.race;
            f.message = { QStringLiteral("Závod ") + QString::number(r.RaceNumber) + QStringLiteral(" (") + r.RaceId
                    + QStringLiteral(", trať ") + r.TrackName
                    + QStringLiteral(") nebyl uložen do databáze a je v záchranném souboru ")
                    + QDir::toNativeSeparators(path) + QStringLiteral(".\rUložit nyní?"),
                QStringLiteral("Neuložený závod"), Prompt::Icon::Question };
        }
        found.append(f);
    }
    return found;
}

// An unreadable entry returns false without setting *failure, and its file stays.
bool UnsavedRace::storeFound(RaceArchive &archive, const UnsavedRaceFile &found, UserMessage *failure)
{
    if (!found.readable)
        return false;
    const UnsavedRace &race = found.race;
    QString error;
    // A race stored before a kill that left its file behind is not stored twice.
    if (!archive.raceExists(race.race.RaceId, race.monthTable)
        && !archive.saveRace(race.monthTable, race.race, race.data, race.pitLog, race.extras, nullptr, &error)) {
        // On failure the file is kept, so a later search finds it again.
        if (failure)
            *failure = { QStringLiteral("Závod ") + found.number() + QStringLiteral(" se ani nyní nepodařilo uložit: ")
                    + QStringLiteral("Databáze ") + QDir::toNativeSeparators(archive.filePath()) + QStringLiteral(": ")
                    + error + QStringLiteral("\rZáchranný soubor zůstává; program jej zkouší uložit každou minutu."),
                QStringLiteral("Chyba"), Prompt::Icon::Error };
        return false;
    }
    // Reached both when the race was saved now and when the archive already had it. If the removal
    // fails, the file is found again later, and raceExists() keeps it from being stored twice.
    QFile::remove(found.path);
    return true;
}
