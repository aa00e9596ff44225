#pragma once

#include <QString>

// Section CentralArchive of lapora.ini: the upload of stored races to the chain's central
// PostgreSQL. The connection is a libpq connection string (keywords or a postgresql:// URI)
// without a password: the password comes from the PostgreSQL password file or service file.
struct CentralArchiveSettings {
    bool ch_central = false;
    QString ed_central_conninfo;
    QString ed_track_code; // the track's short code within the chain, e.g. "BRNO1"
    QString ed_track_name; // the track's name as the chain's results show it
    // The address of the chain's results site (lapora-portal), e.g. "https://vysledky.example.cz";
    // when set, prints carry the QR code of the race's page there.
    QString ed_portal_url;

    bool operator==(const CentralArchiveSettings &) const = default;
};
