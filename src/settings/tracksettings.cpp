#include "settings/tracksettings.h"

#include "common/drivername.h"
#include "common/fieldtext.h"
#include "common/inifile.h"
#include "common/inikeyreader.h"
#include "common/inikeywriter.h"
#include "common/timetext.h"
#include "settings/programsettingsstore.h"
#include "settings/windowstatestore.h"

#include <QRegularExpression>

#include <cmath>

using namespace lapora;

QString TrackSettings::defaultTrackName()
{
    return QStringLiteral("Výchozí");
}

TrackRecord parseRecordText(const QString &raw)
{
    TrackRecord r;
    const QString text = raw.trimmed();
    if (text.isEmpty() || text == QStringLiteral("není"))
        return r;
    static const QRegularExpression full(QStringLiteral("^(\\d{1,3}):(\\d{1,2})[.,](\\d{1,3})$"));
    static const QRegularExpression old(QStringLiteral("^(\\d{1,2})[.,](\\d{1,2})$"));
    if (text.size() <= 5) {
        const auto m = old.match(text);
        if (m.hasMatch()) {
            const int seconds = m.captured(1).toInt();
            QString hundredths = m.captured(2);
            if (hundredths.size() == 1)
                hundredths += QLatin1Char('0');
            r.time = seconds * kMsPerSecond + hundredths.toInt() * 10;
            r.present = true;
            r.displayText = QStringLiteral("00:") + m.captured(1).rightJustified(2, QLatin1Char('0')) + QLatin1Char('.')
                + hundredths + QLatin1Char('0');
            return r;
        }
    }
    const auto m = full.match(text);
    if (m.hasMatch()) {
        QString ms = m.captured(3);
        while (ms.size() < 3)
            ms += QLatin1Char('0');
        r.time = m.captured(1).toInt() * kMsPerMinute + m.captured(2).toInt() * kMsPerSecond + ms.toInt();
        r.present = true;
        r.displayText = text;
    }
    // Anything else is not a time: treated as no record, never as a record of zero that no
    // lap could beat.
    return r;
}

namespace TrackTexts {

QString duration(const TrackSettings &track)
{
    return TimeText::hoursMinutesSeconds(track.duration());
}

QString virtualDuration(const TrackSettings &track)
{
    return TimeText::hoursMinutesSeconds(track.virtualDuration());
}

QString recordLimit(const TrackSettings &track)
{
    return QString::number(track.rekordLim_minuty).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':')
        + QString::number(track.rekordLim_sekundy).rightJustified(2, QLatin1Char('0')) + QStringLiteral(".000");
}

QString coolDown(const TrackSettings &track)
{
    return TimeText::countdown(track.coolDownSeconds());
}

QString distance(const TrackSettings &track)
{
    // Whole metres: the distance in km has at most three decimals.
    const qint64 metres = qint64(track.kola) * track.metry;
    QString text = QString::number(qAbs(metres) / 1000);
    QString fraction = QString::number(qAbs(metres) % 1000).rightJustified(3, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += QLatin1Char(',') + fraction;
    if (metres < 0)
        text.prepend(QLatin1Char('-'));
    return text + QStringLiteral(" Km ");
}

QString price(const TrackSettings &track)
{
    return TimeText::czechNumber(track.ED_cena, 2);
}

QString plainPrice(double value)
{
    // Money has two decimals; the file holds the shortest form with a decimal comma.
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString trackBoxHint(const TrackSettings &track)
{
    QString hint;
    if (!track.poznamka.isEmpty())
        hint = QStringLiteral("Poznámka: ") + track.poznamka;
    if (!track.recordHolder.isEmpty()) {
        if (!hint.isEmpty())
            hint += QStringLiteral(" / ");
        hint += QStringLiteral("Držitelem rekordu je: ") + track.recordHolder;
    }
    return hint;
}

} // namespace TrackTexts

TrackFile::TrackFile(const QString &path)
    : m_path(path)
{
}

namespace {

const QString kRecordKey = QStringLiteral("rekord");
const QString kRecordRaceKey = QStringLiteral("cislo");
const QString kRecordHolderKey = QStringLiteral("jmeno");
const QString kNoRecord = QStringLiteral("není");
constexpr qsizetype kMaxNote = 30;
constexpr qsizetype kMaxDriverName = 20;

QString driverNameKey(int kart)
{
    return QStringLiteral("value") + QString::number(kart);
}

// The price: read with a decimal comma or point, written in its plain form ("1234,5"), rounded
// to the hundredths a price has. A text that is not a finite number is 0; a price is never
// negative and stays far below what the stored amount (ten-thousandths in 64 bits) can hold.
constexpr double kMaxPrice = 1e9;

struct TrackKeyReader : IniKeyReader {
    void price(const QString &section, QAnyStringView key, double &value) const
    {
        value = std::round(ini.readDouble(section, key.toString(), value, 0, kMaxPrice) * 100.0) / 100.0;
    }
};

struct TrackKeyWriter : IniKeyWriter {
    void price(const QString &section, QAnyStringView key, double value) const
    {
        ini.writeString(section, key.toString(), TrackTexts::plainPrice(value));
    }
};

// Every key a save writes to the section of a track, listed once for both load and save, in the
// order a save writes them. Track is TrackSettings when loading and const TrackSettings when
// saving; the values of a default TrackSettings are the defaults of missing keys. The record
// keys are not here: only the record rules write them.
template <typename Track, typename Visitor> void visitKeys(Track &t, const QString &s, Visitor &&v)
{
    v.written(s, "nazev", s); // the section's own name; a load takes the name it was asked for
    v.integer(s, "kola", t.kola, 1, TrackSettings::kMaxLaps);
    v.integer(s, "metry", t.metry, 0, 1000000);
    v.integer(s, "hodiny", t.hodiny, 0, 23);
    v.integer(s, "minuty", t.minuty, 0, 59);
    v.integer(s, "sekundy", t.sekundy, 0, 59);
    v.integer(s, "hodiny_kamoflage", t.hodiny_kamoflage, 0, 23);
    v.integer(s, "minuty_kamoflage", t.minuty_kamoflage, 0, 59);
    v.integer(s, "sekundy_kamoflage", t.sekundy_kamoflage, 0, 59);
    v.integer(s, "rekordLim_minuty", t.rekordLim_minuty, 0, 99);
    v.integer(s, "rekordLim_sekundy", t.rekordLim_sekundy, 0, 59);
    v.boolean(s, "Ch_report_kamoflage", t.Ch_report_kamoflage);
    v.boolean(s, "ch_defince_priorita", t.ch_defince_priorita);
    v.boolean(s, "ch_run_backup", t.ch_run_backup);
    v.integer(s, "ra_OnScreen_show_values", t.ra_OnScreen_show_values, 0, 1);
    v.text(s, "poznamka", t.poznamka, kMaxNote);
    v.text(s, "mena", t.mena);
    v.price(s, "ED_cena", t.ED_cena);
    v.integer(s, "Ed_Prodleva", t.Ed_Prodleva, 0, 59);
    v.integer(s, "Ed_Prodleva_min", t.Ed_Prodleva_min, 0, 59);
    v.boolean(s, "ch_kola_limit_ignore", t.ch_kola_limit_ignore);
    v.integer(s, "ed_spodni_limit_kola", t.ed_spodni_limit_kola, 1, 59);
    for (int k = 0; k < TrackSettings::kKarts; ++k)
        v.text(s, driverNameKey(k + 1), t.names[k], kMaxDriverName);
}

bool isZero(int h, int m, int s)
{
    return h == 0 && m == 0 && s == 0;
}

} // namespace

void TrackFile::load(const QString &rawName, TrackSettings &t) const
{
    IniFile ini(m_path);
    ini.load();
    const QString name = rawName.trimmed();
    TrackSettings loaded;
    visitKeys(loaded, name, TrackKeyReader { { ini } });
    loaded.nazev = name;
    // A name written with a comma by an older version would shift the names of the race texts.
    for (QString &driver : loaded.names)
        driver = DriverName::forStoring(driver);
    // Any currency but exactly "EUR" is the crown.
    if (loaded.mena != QStringLiteral("EUR"))
        loaded.mena = QStringLiteral("Kč");
    // A stored duration of 00:00:00 is not applied: the previous values stay.
    if (isZero(loaded.hodiny, loaded.minuty, loaded.sekundy)) {
        loaded.hodiny = t.hodiny;
        loaded.minuty = t.minuty;
        loaded.sekundy = t.sekundy;
    }
    if (isZero(loaded.hodiny_kamoflage, loaded.minuty_kamoflage, loaded.sekundy_kamoflage)) {
        loaded.hodiny_kamoflage = t.hodiny_kamoflage;
        loaded.minuty_kamoflage = t.minuty_kamoflage;
        loaded.sekundy_kamoflage = t.sekundy_kamoflage;
    }

    const TrackRecord record = parseRecordText(ini.readString(name, kRecordKey, kNoRecord));
    loaded.recordTime = record.time;
    loaded.recordPresent = record.present;
    loaded.recordText = record.displayText;
    loaded.recordRaceNumber
        = ini.contains(name, kRecordRaceKey) ? ini.readString(name, kRecordRaceKey) : QStringLiteral("-");
    loaded.recordHolder = ini.readString(name, kRecordHolderKey);
    t = loaded;
}

bool TrackFile::save(const TrackSettings &t, QString *error) const
{
    const QString name = t.nazev.trimmed();
    if (name.isEmpty()) {
        // A section without a name would be read back by no track.
        if (error)
            *error = QStringLiteral("Trať nemá název");
        return false;
    }
    IniFile ini(m_path);
    ini.load(); // unreadable: save() refuses to overwrite it, and says so
    visitKeys(t, name, TrackKeyWriter { { ini } });
    return ini.save(error);
}

bool TrackFile::removeTrack(const QString &name, QString *error) const
{
    IniFile ini(m_path);
    ini.load(); // unreadable: save() refuses to overwrite it, and says so
    ini.removeSection(name.trimmed());
    return ini.save(error);
}

TrackRecord TrackFile::readRecord(const QString &name, QString *raceNumber, QString *holder) const
{
    IniFile ini(m_path);
    ini.load();
    const QString n = name.trimmed();
    if (raceNumber)
        *raceNumber = ini.readString(n, kRecordRaceKey);
    if (holder)
        *holder = ini.readString(n, kRecordHolderKey);
    return parseRecordText(ini.readString(n, kRecordKey, kNoRecord));
}

bool TrackFile::writeRecord(const QString &name, const QString &raceNumber, Ms time, QString *error) const
{
    IniFile ini(m_path);
    ini.load(); // unreadable: write() refuses to overwrite it, and says why
    const QString n = name.trimmed();
    ini.writeString(n, kRecordRaceKey, raceNumber);
    ini.writeString(n, kRecordKey, TimeText::lap(time));
    const SettingsSave saved = ini.write();
    if (!saved && error)
        *error = saved.reason;
    return bool(saved);
}

SettingsSave TrackFile::clearRecord(const QString &name) const
{
    const QString n = name.trimmed();
    return writeKeys([&n](const IniKeyWriter &writer) {
        writer.ini.removeKey(n, kRecordRaceKey);
        writer.ini.removeKey(n, kRecordKey);
        writer.ini.removeKey(n, kRecordHolderKey);
    });
}

void TrackFile::readKeys(const std::function<void(const IniKeyReader &)> &visit) const
{
    SettingsFile::read(m_path, visit);
}

SettingsSave TrackFile::writeKeys(const std::function<void(const IniKeyWriter &)> &visit) const
{
    return SettingsFile::write(m_path, visit);
}

QStringList TrackFile::driverNames(const QString &name) const
{
    IniFile ini(m_path);
    ini.load();
    QStringList names;
    for (int k = 1; k <= TrackSettings::kKarts; ++k)
        names.append(
            DriverName::forStoring(cutToLength(ini.readString(name.trimmed(), driverNameKey(k)), kMaxDriverName)));
    return names;
}

namespace TrackList {

// In the window-state file, as the settings window's stored list property.
const QString kListSection = QStringLiteral("TF_Seting");
const QString kListProperty = QStringLiteral("CB_trate.Items");
// In lapora.ini.
const QString kCurrentSection = QStringLiteral("TF_Seting");
const QString kCurrentKey = QStringLiteral("CB_trate_text");

QStringList load(const QString &windowsIniPath)
{
    QStringList names;
    WindowStateStore::readKeys(windowsIniPath,
        [&names](const IniKeyReader &reader) { reader.stringList(kListSection, kListProperty, names); });
    return names;
}

bool save(const QString &windowsIniPath, const QStringList &names)
{
    return WindowStateStore::writeKeys(windowsIniPath, [&names](const IniKeyWriter &writer) {
        writer.stringList(kListSection, kListProperty, names);
    }).report();
}

QString currentName(const QString &programIniPath)
{
    QString name = TrackSettings::defaultTrackName();
    ProgramSettingsStore::readKeys(
        programIniPath, [&name](const IniKeyReader &reader) { reader.text(kCurrentSection, kCurrentKey, name); });
    return name;
}

bool setCurrentName(const QString &programIniPath, const QString &name)
{
    const QString trimmed = name.trimmed();
    return ProgramSettingsStore::writeKeys(programIniPath, [&trimmed](const IniKeyWriter &writer) {
        writer.text(kCurrentSection, kCurrentKey, trimmed);
    }).report();
}

bool contains(const QStringList &names, const QString &name)
{
    return name.isEmpty() || names.contains(name, Qt::CaseSensitive);
}

} // namespace TrackList
