#include "settings/tracksettings.h"

#include "common/inifile.h"
#include "common/timetext.h"

#include <QRegularExpression>

using namespace lapora;

QString TrackSettings::defaultTrackName()
{
    return QStringLiteral("Výchozí");
}

TrackRecord ParseRecordText(const QString &raw)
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

// Assigns a duration so that the all-zero state never appears on the way; an all-zero
// duration leaves the previous values.
void assignDuration(int h, int m, int s, int &hh, int &mm, int &ss)
{
    if (h == 0 && m == 0 && s == 0)
        return;
    hh = h;
    mm = m;
    ss = s;
}

} // namespace

void TrackFile::load(const QString &rawName, TrackSettings &t) const
{
    IniFile ini(m_path);
    ini.load();
    const QString name = rawName.trimmed();
    const TrackSettings d; // defaults
    t.nazev = name;
    t.kola = ini.readInt(name, QStringLiteral("kola"), d.kola, 1, TrackSettings::kMaxLaps);
    t.metry = ini.readInt(name, QStringLiteral("metry"), d.metry, 0, 1000000);
    assignDuration(ini.readInt(name, QStringLiteral("hodiny"), d.hodiny, 0, 23),
        ini.readInt(name, QStringLiteral("minuty"), d.minuty, 0, 59),
        ini.readInt(name, QStringLiteral("sekundy"), d.sekundy, 0, 59), t.hodiny, t.minuty, t.sekundy);
    assignDuration(ini.readInt(name, QStringLiteral("hodiny_kamoflage"), d.hodiny_kamoflage, 0, 23),
        ini.readInt(name, QStringLiteral("minuty_kamoflage"), d.minuty_kamoflage, 0, 59),
        ini.readInt(name, QStringLiteral("sekundy_kamoflage"), d.sekundy_kamoflage, 0, 59), t.hodiny_kamoflage,
        t.minuty_kamoflage, t.sekundy_kamoflage);
    t.rekordLim_minuty = ini.readInt(name, QStringLiteral("rekordLim_minuty"), d.rekordLim_minuty, 0, 99);
    t.rekordLim_sekundy = ini.readInt(name, QStringLiteral("rekordLim_sekundy"), d.rekordLim_sekundy, 0, 59);
    t.Ch_report_kamoflage = ini.readBool(name, QStringLiteral("Ch_report_kamoflage"), d.Ch_report_kamoflage);
    t.ch_defince_priorita = ini.readBool(name, QStringLiteral("ch_defince_priorita"), d.ch_defince_priorita);
    t.ch_run_backup = ini.readBool(name, QStringLiteral("ch_run_backup"), d.ch_run_backup);
    t.ra_OnScreen_show_values = ini.readInt(name, QStringLiteral("ra_OnScreen_show_values"), 0, 0, 1);
    t.poznamka = ini.readString(name, QStringLiteral("poznamka")).left(30);
    t.mena = ini.readString(name, QStringLiteral("mena"), d.mena) == QStringLiteral("EUR") ? QStringLiteral("EUR")
                                                                                           : QStringLiteral("Kč");
    t.ED_cena = ini.readDouble(name, QStringLiteral("ED_cena"), d.ED_cena);
    t.Ed_Prodleva = ini.readInt(name, QStringLiteral("Ed_Prodleva"), d.Ed_Prodleva, 0, 59);
    t.Ed_Prodleva_min = ini.readInt(name, QStringLiteral("Ed_Prodleva_min"), d.Ed_Prodleva_min, 0, 59);
    t.ch_kola_limit_ignore = ini.readBool(name, QStringLiteral("ch_kola_limit_ignore"), d.ch_kola_limit_ignore);
    t.ed_spodni_limit_kola = ini.readInt(name, QStringLiteral("ed_spodni_limit_kola"), d.ed_spodni_limit_kola, 1, 59);
    for (int k = 0; k < TrackSettings::kKarts; ++k)
        t.names[k] = ini.readString(name, QStringLiteral("value") + QString::number(k + 1)).left(20);

    const TrackRecord record = ParseRecordText(ini.readString(name, QStringLiteral("rekord"), QStringLiteral("není")));
    t.recordTime = record.time;
    t.recordPresent = record.present;
    t.recordText = record.displayText;
    const QString number = ini.readString(name, QStringLiteral("cislo"));
    t.recordRaceNumber = ini.contains(name, QStringLiteral("cislo")) ? number : QStringLiteral("-");
    t.recordHolder = ini.readString(name, QStringLiteral("jmeno"));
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
    if (!ini.load(error))
        return false;
    ini.writeString(name, QStringLiteral("nazev"), name);
    ini.writeInt(name, QStringLiteral("kola"), t.kola);
    ini.writeInt(name, QStringLiteral("metry"), t.metry);
    ini.writeInt(name, QStringLiteral("hodiny"), t.hodiny);
    ini.writeInt(name, QStringLiteral("minuty"), t.minuty);
    ini.writeInt(name, QStringLiteral("sekundy"), t.sekundy);
    ini.writeInt(name, QStringLiteral("hodiny_kamoflage"), t.hodiny_kamoflage);
    ini.writeInt(name, QStringLiteral("minuty_kamoflage"), t.minuty_kamoflage);
    ini.writeInt(name, QStringLiteral("sekundy_kamoflage"), t.sekundy_kamoflage);
    ini.writeInt(name, QStringLiteral("rekordLim_minuty"), t.rekordLim_minuty);
    ini.writeInt(name, QStringLiteral("rekordLim_sekundy"), t.rekordLim_sekundy);
    ini.writeBool(name, QStringLiteral("Ch_report_kamoflage"), t.Ch_report_kamoflage);
    ini.writeBool(name, QStringLiteral("ch_defince_priorita"), t.ch_defince_priorita);
    ini.writeBool(name, QStringLiteral("ch_run_backup"), t.ch_run_backup);
    ini.writeInt(name, QStringLiteral("ra_OnScreen_show_values"), t.ra_OnScreen_show_values);
    ini.writeString(name, QStringLiteral("poznamka"), t.poznamka.left(30));
    ini.writeString(name, QStringLiteral("mena"), t.mena);
    ini.writeString(name, QStringLiteral("ED_cena"), TrackTexts::plainPrice(t.ED_cena));
    ini.writeInt(name, QStringLiteral("Ed_Prodleva"), t.Ed_Prodleva);
    ini.writeInt(name, QStringLiteral("Ed_Prodleva_min"), t.Ed_Prodleva_min);
    ini.writeBool(name, QStringLiteral("ch_kola_limit_ignore"), t.ch_kola_limit_ignore);
    ini.writeInt(name, QStringLiteral("ed_spodni_limit_kola"), t.ed_spodni_limit_kola);
    for (int k = 0; k < TrackSettings::kKarts; ++k)
        ini.writeString(name, QStringLiteral("value") + QString::number(k + 1), t.names[k].left(20));
    return ini.save(error);
}

bool TrackFile::removeTrack(const QString &name, QString *error) const
{
    IniFile ini(m_path);
    if (!ini.load(error))
        return false;
    ini.removeSection(name.trimmed());
    return ini.save(error);
}

TrackRecord TrackFile::readRecord(const QString &name, QString *raceNumber, QString *holder) const
{
    IniFile ini(m_path);
    ini.load();
    const QString n = name.trimmed();
    if (raceNumber)
        *raceNumber = ini.readString(n, QStringLiteral("cislo"));
    if (holder)
        *holder = ini.readString(n, QStringLiteral("jmeno"));
    return ParseRecordText(ini.readString(n, QStringLiteral("rekord"), QStringLiteral("není")));
}

bool TrackFile::writeRecord(const QString &name, const QString &raceNumber, Ms time) const
{
    IniFile ini(m_path);
    if (!ini.load())
        return false;
    const QString n = name.trimmed();
    ini.writeString(n, QStringLiteral("cislo"), raceNumber);
    ini.writeString(n, QStringLiteral("rekord"), TimeText::lap(time));
    return ini.save();
}

QStringList TrackFile::driverNames(const QString &name) const
{
    IniFile ini(m_path);
    ini.load();
    QStringList names;
    for (int k = 1; k <= TrackSettings::kKarts; ++k)
        names.append(ini.readString(name.trimmed(), QStringLiteral("value") + QString::number(k)).left(20));
    return names;
}

namespace TrackList {

const QString kSection = QStringLiteral("TF_Seting");

QStringList load(const QString &windowsIniPath)
{
    IniFile ini(windowsIniPath);
    ini.load();
    const int count = ini.readInt(kSection, QStringLiteral("CB_trate.Items.Count"), 0, 0, 100000);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString key = QStringLiteral("CB_trate.Items.Item") + QString::number(i);
        if (ini.contains(kSection, key))
            names.append(ini.readString(kSection, key));
    }
    return names;
}

bool save(const QString &windowsIniPath, const QStringList &names)
{
    IniFile ini(windowsIniPath);
    if (!ini.load())
        return false;
    for (const QString &key : ini.keys(kSection))
        if (key.startsWith(QStringLiteral("CB_trate.Items."), Qt::CaseInsensitive))
            ini.removeKey(kSection, key);
    ini.writeInt(kSection, QStringLiteral("CB_trate.Items.Count"), int(names.size()));
    for (int i = 0; i < names.size(); ++i)
        ini.writeString(kSection, QStringLiteral("CB_trate.Items.Item") + QString::number(i), names.at(i));
    return ini.save();
}

QString currentName(const QString &programIniPath)
{
    IniFile ini(programIniPath);
    ini.load();
    return ini.readString(
        QStringLiteral("TF_Seting"), QStringLiteral("CB_trate_text"), TrackSettings::defaultTrackName());
}

bool setCurrentName(const QString &programIniPath, const QString &name)
{
    IniFile ini(programIniPath);
    if (!ini.load())
        return false;
    ini.writeString(QStringLiteral("TF_Seting"), QStringLiteral("CB_trate_text"), name.trimmed());
    return ini.save();
}

bool contains(const QStringList &names, const QString &name)
{
    return name.isEmpty() || names.contains(name, Qt::CaseSensitive);
}

} // namespace TrackList
