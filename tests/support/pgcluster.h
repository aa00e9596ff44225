#pragma once

#include <QString>

// The throw-away PostgreSQL cluster that the test command starts (tests/scripts/pgcluster.sh,
// run by CTest as the fixture of every test of the central archive). It listens on 127.0.0.1 at
// the port the script wrote; its superuser's password is in the password file the script wrote,
// which this sets as PGPASSFILE, as a track PC keeps it.
namespace TestPgCluster {

// Whether the cluster runs; *why says how to start it when it does not.
bool available(QString *why);
// A connection string to one of its databases as the superuser, without a password.
QString conninfo(const QString &database = QStringLiteral("postgres"));
QString port();
// A new empty database for one test case (a unique name); empty with *error on a failure.
QString createDatabase(QString *error = nullptr);
void dropDatabase(const QString &name);
// Runs SQL as the superuser in a database; false with the server's words in *error.
bool exec(const QString &database, const QString &sql, QString *error = nullptr);
// The first column of the first row of a query, as text ("" when there is no row).
QString scalar(const QString &database, const QString &sql, QString *error = nullptr);

} // namespace TestPgCluster
