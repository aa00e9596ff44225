#pragma once

#include <QString>

// The settings of the main print window (section Global of lapora.ini) and its advertising text
// (stored with the window's state in okna.ini). Every print reads them at the moment of use.
struct PrintSettings {
    bool ch_reklama = false; // print the advertising text
    bool ch_rekord = false; // add the track record rows
    bool ch_rekord_ano = false; // add the row telling whether this race holds the record
    QString ED_LINE1 = QStringLiteral("Motokáry"); // at most 30 characters
    QString ED_LINE2; // at most 50 characters
    int R_typ_tisku = 0; // 0 with lap rows, 1 without
    int R_Pocet_sloupcu = 0; // 0..9: 5..14 kart columns a page
    int R_Round = 1; // 0 hundredths, 1 thousandths
    bool ch_draha = true; // add the distance row
    int ed_tisk_jezdec_lng = 8; // 5..20: driver names in the headers are cut to this length
    int R_tisk_0_kol = 0; // 0 lap rows from lap 0, 1 from lap 1
    int R_poradi_sloupcu = 0; // 0 by kart number, 1 by fastest lap
    QString M_zaver; // advertising text, at most 1000 characters
    bool ch_listy_kol = true; // after each race, a lap sheet PDF per driver in the print folder

    static constexpr int kAdvertisingLength = 1000;

    int columns() const { return 5 + R_Pocet_sloupcu; }
    bool withLaps() const { return R_typ_tisku == 0; }
    bool thousandths() const { return R_Round == 1; }

    bool operator==(const PrintSettings &) const = default;
};

// programIni: lapora.ini; windowsIni: okna.ini (section TFTisk, M_zaver.Lines).
PrintSettings loadPrintSettings(const QString &programIni, const QString &windowsIni);
bool savePrintSettings(
    const PrintSettings &settings, const QString &programIni, const QString &windowsIni, QString *error = nullptr);
