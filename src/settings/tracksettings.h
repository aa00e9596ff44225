#pragma once

#include "common/timevalue.h"
#include "settings/settingsfile.h"

#include <QString>
#include <QStringList>

#include <array>

// The parameters of one track (one section of lapora_trate.ini). The current track is one
// process-wide record; the race takes its values at START.
struct TrackSettings {
    static constexpr int kKarts = 99;
    static constexpr int kMaxLaps = 2000;

    QString nazev = defaultTrackName();
    int kola = 2000; // 1..2000
    int metry = 200; // metres
    int hodiny = 0; // 0..23
    int minuty = 10; // 0..59
    int sekundy = 0; // 0..59
    int hodiny_kamoflage = 0;
    int minuty_kamoflage = 10;
    int sekundy_kamoflage = 0;
    int rekordLim_minuty = 0; // 0..99
    int rekordLim_sekundy = 10; // 0..59
    bool Ch_report_kamoflage = false;
    bool ch_defince_priorita = false;
    bool ch_run_backup = false;
    int ra_OnScreen_show_values = 0; // 0 all laps, 1 last ten
    QString poznamka; // at most 30 characters
    QString mena = QStringLiteral("Kč");
    double ED_cena = 0;
    int Ed_Prodleva = 0; // cool-down seconds 0..59
    int Ed_Prodleva_min = 0; // cool-down minutes 0..59
    bool ch_kola_limit_ignore = false;
    int ed_spodni_limit_kola = 50; // 1..59 s
    std::array<QString, kKarts> names; // value1 .. value99

    // Held with the current track, from the record keys (written only by the record rules).
    lapora::Ms recordTime = lapora::kMissingTime;
    bool recordPresent = false;
    QString recordText = QStringLiteral("není");
    QString recordRaceNumber = QStringLiteral("-");
    QString recordHolder;

    static QString defaultTrackName();

    lapora::Ms duration() const { return lapora::hms(hodiny, minuty, sekundy); }
    lapora::Ms virtualDuration() const { return lapora::hms(hodiny_kamoflage, minuty_kamoflage, sekundy_kamoflage); }
    int coolDownSeconds() const { return Ed_Prodleva_min * 60 + Ed_Prodleva; }
    lapora::Ms recordLimit() const { return lapora::hms(0, rekordLim_minuty, rekordLim_sekundy); }
    lapora::Ms minimumLap() const { return lapora::Ms(ed_spodni_limit_kola) * lapora::kMsPerSecond; }
    // kola × metry / 1000, as the race distance label shows it.
    double distanceKm() const { return double(kola) * metry / 1000.0; }

    bool operator==(const TrackSettings &) const = default;
};

// The texts of the track page and the main window's track panel.
namespace TrackTexts {
// "hh:mm:ss", two digits each.
QString duration(const TrackSettings &track);
QString virtualDuration(const TrackSettings &track);
// The record limit as "mm:ss" followed by ".000".
QString recordLimit(const TrackSettings &track);
// The cool-down as "%.2d:%.2d" (minutes, seconds).
QString coolDown(const TrackSettings &track);
// kola × metry / 1000 followed by " Km " (decimal comma, no trailing zeros).
QString distance(const TrackSettings &track);
// The price with two decimals and thousands separators ("1 234,50").
QString price(const TrackSettings &track);
// The price in plain number form ("1234,5") as the track file stores it.
QString plainPrice(double value);
// The hint of the track boxes: the note and the record holder, when there are any.
QString trackBoxHint(const TrackSettings &track);
} // namespace TrackTexts

// A parsed record text: "mm:ss.zzz", or the older "ss.hh" (at most five characters).
struct TrackRecord {
    lapora::Ms time = lapora::kMissingTime;
    bool present = false;
    QString displayText = QStringLiteral("není");
};
TrackRecord parseRecordText(const QString &text);

// The track file.
// The owner of the tracks' file (a section per track).
class TrackFile
{
public:
    explicit TrackFile(const QString &path);

    // Loads the section of the trimmed name into `into`. Keys that are absent take the
    // defaults; a duration stored as 00:00:00 leaves the previous values of `into` in place.
    void load(const QString &name, TrackSettings &into) const;
    // Writes every key except the record keys to the section of the trimmed name.
    bool save(const TrackSettings &track, QString *error = nullptr) const;
    bool removeTrack(const QString &name, QString *error = nullptr) const;

    TrackRecord readRecord(const QString &name, QString *raceNumber = nullptr, QString *holder = nullptr) const;
    // Writes cislo and rekord ("mm:ss.zzz"). Written at a race's end: a failure is not shown,
    // *error says why.
    bool writeRecord(const QString &name, const QString &raceNumber, lapora::Ms time, QString *error = nullptr) const;
    // Removes cislo, rekord and jmeno: the track has no record.
    SettingsSave clearRecord(const QString &name) const;
    // Driver names of the names table, kart 1 first.
    QStringList driverNames(const QString &name) const;

    // Other keys of a track's section (the record window's, the record rule's): read and
    // written through the file's owner, keeping the rest of the file.
    void readKeys(const std::function<void(const IniKeyReader &)> &visit) const;
    SettingsSave writeKeys(const std::function<void(const IniKeyWriter &)> &visit) const;

private:
    QString m_path;
};

// The ordered list of track names, kept apart from the track file (ini/okna.ini, section
// TF_Seting, a count and one item per name), and the current track's name (lapora.ini).
namespace TrackList {
QStringList load(const QString &windowsIniPath);
bool save(const QString &windowsIniPath, const QStringList &names);
QString currentName(const QString &programIniPath);
bool setCurrentName(const QString &programIniPath, const QString &name);
// Exact, case-sensitive membership; an empty name counts as present.
bool contains(const QStringList &names, const QString &name);
} // namespace TrackList
