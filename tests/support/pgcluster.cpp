/*
 * Finds the throw-away PostgreSQL cluster and runs SQL on it as the superuser. available() reads
 * the port from pg.env in a state folder, named by LAPORA_TEST_PG_STATE or else by a build-time
 * default. It caches the port in g_port and points PGPASSFILE at the password file beside pg.env.
 * conninfo() and every query helper build on g_port, so available() must succeed first. Each query
 * opens its own uniquely named QSqlDatabase connection and removes it afterwards.
 */
#include "support/pgcluster.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace TestPgCluster {

namespace {

QString stateFolder()
{
    const QByteArray fromEnv = qgetenv("LAPORA_TEST_PG_STATE");
#ifdef LAPORA_TEST_PG_STATE_DEFAULT
    // The environment variable wins over the build-time default when it is set.
    return fromEnv.isEmpty() ? QStringLiteral(LAPORA_TEST_PG_STATE_DEFAULT) : QString::fromLocal8Bit(fromEnv);
#else
    return QString::fromLocal8Bit(fromEnv);
#endif
}

// Stays empty until available() finds a port, and afterwards serves as the cache that makes later
// calls return at once.
QString g_port;

// Runs `work` on a short-lived superuser connection to `database`.
template <typename Work> bool withConnection(const QString &database, QString *error, Work &&work)
{
    // A fresh UUID in the name keeps connections from colliding in Qt's registry of named
    // connections.
    const QString name = QStringLiteral("test-pg-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setConnectOptions(conninfo(database));
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
        } else {
            ok = work(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

bool available(QString *why)
{
    if (!g_port.isEmpty())
        return true;
    QFile env(stateFolder() + QStringLiteral("/pg.env"));
    if (!env.open(QIODevice::ReadOnly)) {
        if (why)
            *why = QStringLiteral("no PostgreSQL test cluster (%1): run the tests through ctest, whose fixture "
                                  "starts it, or tests/scripts/pgcluster.sh start %2")
                       .arg(env.fileName(), stateFolder());
        return false;
    }
    // The value after the prefix is trimmed, so "LAPORA_TEST_PG_PORT=54329\r" gives "54329". If
    // several lines match, the last one wins.
    for (const QByteArray &line : env.readAll().split('\n'))
        if (line.startsWith("LAPORA_TEST_PG_PORT="))
            g_port = QString::fromLatin1(line.mid(int(qstrlen("LAPORA_TEST_PG_PORT="))).trimmed());
    if (g_port.isEmpty()) {
        if (why)
            *why = QStringLiteral("the cluster's state file names no port: ") + env.fileName();
        return false;
    }
    // PGPASSFILE is set only once a port is known, so the password-less conninfo() strings can log
    // in.
    qputenv("PGPASSFILE", QFile::encodeName(stateFolder() + QStringLiteral("/pgpass")));
    return true;
}

QString port()
{
    return g_port;
}

QString conninfo(const QString &database)
{
    return QStringLiteral("host=127.0.0.1 port=%1 user=lapora_admin dbname=%2").arg(g_port, database);
}

bool exec(const QString &database, const QString &sql, QString *error)
{
    return withConnection(database, error, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (q.exec(sql))
            return true;
        if (error)
            *error = q.lastError().text();
        return false;
    });
}

QString scalar(const QString &database, const QString &sql, QString *error)
{
    QString value;
    // An empty result means either a failure or no row at all; only *error tells the two apart.
    withConnection(database, error, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        if (q.next())
            value = q.value(0).toString();
        return true;
    });
    return value;
}

QString createDatabase(QString *error)
{
    // Id128 gives 32 hex digits without dashes, and the first 16 are kept. The prefix makes the
    // result a valid unquoted identifier.
    const QString name = QStringLiteral("lapora_t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    if (!exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + name, error))
        return QString();
    return name;
}

void dropDatabase(const QString &name)
{
    // IF EXISTS makes a repeated drop harmless, and WITH (FORCE) ends sessions still attached. The
    // result is ignored.
    exec(QStringLiteral("postgres"),
        QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"));
}

} // namespace TestPgCluster
