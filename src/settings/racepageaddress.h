#pragma once

#include "settings/centralarchivesettings.h"

#include <QString>

// The address of a stored race's page on the chain's results site (the program lapora-portal on
// the central archive): the site's address + "/zavod/<track code>/<race id>". Prints carry it as
// a QR code and as a short text a customer can type.
struct RacePageAddress {
    QString url; // "https://vysledky.example.cz/zavod/BRNO1/20261214-0012"
    QString shortText; // the same without the scheme: "vysledky.example.cz/zavod/BRNO1/20261214-0012"

    bool isEmpty() const { return url.isEmpty(); }

    // Empty unless races go to the central archive (ch_central), the track has its code and the
    // site's address is a usable http or https address: a printed code must lead to a page.
    static RacePageAddress of(const CentralArchiveSettings &settings, const QString &raceId);
    // Why a text cannot be the results site's address (a Czech sentence), or empty when it can.
    // An empty text is fine: no address, no codes on the prints.
    static QString problem(const QString &siteAddress);
};
