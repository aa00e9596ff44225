#pragma once

#include <QString>

// The connection string of the central archive, in libpq's own forms: keywords
// ("host=db.example.cz dbname=lapora user=trat1 sslmode=verify-full"), a service name
// ("service=lapora") or a URI ("postgresql://trat1@db.example.cz/lapora"). libpq parses it,
// so it means exactly what it means to psql.
namespace CentralConnInfo {

// Why the text cannot be used, in Czech; empty when it can. Refused: an empty text, a text libpq
// cannot parse (its own words follow), and any password in it (the password belongs in the
// PostgreSQL password file, ~/.pgpass, or in the service file, never in lapora.ini).
QString problem(const QString &conninfo);

} // namespace CentralConnInfo
