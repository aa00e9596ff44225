/*
 * Wraps one named Qt SQL connection to a PostgreSQL server. Each instance gets its own connection
 * name from a process-wide atomic counter, so several can exist side by side. open parses a libpq
 * connection string, adds defaults for keys the string leaves out, re-quotes every value and
 * passes the whole as the QPSQL driver's connect options; on failure the named connection is
 * removed again. close and the destructor remove it, and database() fetches it by name without
 * opening it.
 */
#include "central/centralconnection.h"

#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

#include <atomic>

namespace {

std::atomic<int> g_counter { 0 };

QString quotedValue(QString value)
{
    // Backslashes are doubled before quotes are escaped, so the backslashes added for quotes are
    // not doubled again: a'b becomes 'a\'b'.
    value.replace(u'\\', QLatin1String("\\\\"));
    value.replace(u'\'', QLatin1String("\\'"));
    return u'\'' + value + u'\'';
}

QString errorText(const QSqlError &e)
{
    // The driver's own words ("Unable to connect") come first; the server's are what says why.
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return text.isEmpty() ? QStringLiteral("neznámá chyba") : text;
}

} // namespace

CentralConnection::CentralConnection()
    : m_name(QStringLiteral("lapora-central-%1").arg(++g_counter))
{
}

CentralConnection::~CentralConnection()
{
    close();
}

QList<QPair<QString, QString>> CentralConnection::parse(const QString &conninfo, QString *error)
{
    QList<QPair<QString, QString>> options;
    char *message = nullptr;
    PQconninfoOption *parsed = PQconninfoParse(conninfo.trimmed().toUtf8().constData(), &message);
    if (!parsed) {
        if (error)
            *error = message ? QString::fromUtf8(message).trimmed() : QStringLiteral("nedostatek paměti");
        PQfreemem(message);
        return options;
    }
    // Only options with a non-empty value are kept, so open can tell which keys the string set.
    for (PQconninfoOption *o = parsed; o->keyword; ++o)
        if (o->val && *o->val)
            options.append({ QString::fromUtf8(o->keyword), QString::fromUtf8(o->val) });
    PQconninfoFree(parsed);
    return options;
}

bool CentralConnection::open(const QString &conninfo, QString *error)
{
    close();
    QString why;
    QList<QPair<QString, QString>> options = parse(conninfo, &why);
    // Failure is known by the message, not by an empty list.
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    // Adds a keyword only when the string did not set it, so the operator's values win over the
    // defaults below.
    auto addDefault = [&](const QString &keyword, const QString &value) {
        for (const auto &option : options)
            if (option.first == keyword)
                return;
        options.append({ keyword, value });
    };
    addDefault(QStringLiteral("connect_timeout"), QStringLiteral("5"));
    addDefault(QStringLiteral("keepalives"), QStringLiteral("1"));
    addDefault(QStringLiteral("keepalives_idle"), QStringLiteral("30"));
    addDefault(QStringLiteral("keepalives_interval"), QStringLiteral("10"));
    addDefault(QStringLiteral("keepalives_count"), QStringLiteral("3"));
    addDefault(QStringLiteral("application_name"), QStringLiteral("lapora"));
    QStringList pairs;
    for (const auto &[keyword, value] : options)
        pairs.append(keyword + u'=' + quotedValue(value));

    bool opened = false;
    {
        // The inner scope ends this QSqlDatabase copy before removeDatabase runs, which Qt
        // requires so the connection is not still in use when removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        if (!db.isValid()) {
            why = QStringLiteral("chybí ovladač QPSQL (balíček libqt6sql6-psql)");
        } else {
            db.setConnectOptions(pairs.join(u' '));
            opened = db.open();
            if (!opened)
                why = errorText(db.lastError());
        }
    }
    if (!opened) {
        QSqlDatabase::removeDatabase(m_name);
        if (error)
            *error = why;
        return false;
    }
    return true;
}

void CentralConnection::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool CentralConnection::isOpen() const
{
    // contains is checked first, so no unknown name is looked up.
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase CentralConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

QString CentralConnection::serverVersion()
{
    QSqlQuery q(database());
    // Empty when the connection is not open or the query fails.
    if (q.exec(QStringLiteral("SELECT version()")) && q.next())
        return q.value(0).toString();
    return QString();
}
