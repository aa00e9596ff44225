#include "store/storedatabase.h"

#include "store/tablenames.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {

// Atomic, so instances made on different threads still get distinct connection names.
std::atomic<int> g_connectionCounter { 0 };

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString errorText(const QSqlError &e)
{
    QString text = e.text();
    return text.isEmpty() ? QStringLiteral("neznámá chyba databáze") : text;
}

} // namespace

// The name stays fixed for the instance's life, and each reopen reuses it.
StoreDatabase::StoreDatabase()
    : m_connection(QStringLiteral("lapora-store-%1").arg(++g_connectionCounter))
{
}

StoreDatabase::~StoreDatabase()
{
    close();
}

QSqlDatabase StoreDatabase::database() const
{
    // false: the connection is looked up without being opened; a removed name gives an invalid
    // QSqlDatabase.
    return QSqlDatabase::database(m_connection, false);
}

bool StoreDatabase::open(const QString &filePath, Durability durability, QString *error)
{
    // Removing any earlier connection first frees the name for addDatabase.
    close();
    QString why;
    // What every later call says while the database is not open: why it could not be opened.
    auto failed = [&] {
        m_openError = why;
        setError(error, why);
        return false;
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(filePath);
        if (!db.open()) {
            why = errorText(db.lastError());
            // Releases this handle so that removeDatabase finds no copy still in use.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connection);
            return failed();
        }
    }
    m_filePath = filePath;
    m_open = true;
    m_openError.clear();
    // Durability only picks the journal mode; synchronous=FULL is set for both modes.
    const QString journal = durability == Durability::WalFull ? QStringLiteral("PRAGMA journal_mode=WAL")
                                                              : QStringLiteral("PRAGMA journal_mode=DELETE");
    // busy_timeout makes a statement on a locked database wait up to 2000 ms before it fails.
    if (!exec(journal, {}, &why) || !exec(QStringLiteral("PRAGMA synchronous=FULL"), {}, &why)
        || !exec(QStringLiteral("PRAGMA busy_timeout=2000"), {}, &why)
        // A stored race of 2000 laps is a few megabytes written in one transaction; a page cache
        // that holds it all keeps the transaction from spilling pages to disk half-way.
        || !exec(QStringLiteral("PRAGMA cache_size=-32768"), {}, &why)) {
        close();
        return failed();
    }
    return true;
}

QString StoreDatabase::notOpenText() const
{
    return m_openError.isEmpty() ? QStringLiteral("Databáze není otevřena")
                                 : QStringLiteral("Databázi nelze otevřít: ") + m_openError;
}

void StoreDatabase::close()
{
    // Closing twice, or before any open, does nothing.
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    // Runs only after the block above has destroyed its handle.
    QSqlDatabase::removeDatabase(m_connection);
    m_filePath.clear();
    // m_openError is left alone here. A reason kept by a failed open still shows, while after a
    // good open it is empty.
    m_open = false;
}

bool StoreDatabase::isOpen() const
{
    return m_open;
}

QStringList StoreDatabase::tableNames() const
{
    QStringList names;
    if (!isOpen())
        return names;
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
        return names;
    while (q.next()) {
        const QString name = q.value(0).toString();
        // Leaves out SQLite's internal tables, such as sqlite_sequence, which AUTOINCREMENT
        // creates.
        if (!name.startsWith(QLatin1String("sqlite_")))
            names.append(name);
    }
    return names;
}

bool StoreDatabase::tableExists(const QString &name) const
{
    if (!TableNames::isSafe(name))
        return false;
    const QStringList names = tableNames();
    // Names are compared in C++ with sameName rather than in SQL, so the case folding is that
    // function's.
    for (const QString &existing : names)
        if (TableNames::sameName(existing, name))
            return true;
    return false;
}

bool StoreDatabase::createTable(const QString &name, const QList<TableLayouts::Field> &fields, QString *error)
{
    if (!TableNames::isSafe(name)) {
        setError(error, QStringLiteral("Neplatný název tabulky: ") + name);
        return false;
    }
    return exec(TableLayouts::createSql(name, fields), {}, error);
}

bool StoreDatabase::dropTable(const QString &name, QString *error)
{
    if (!TableNames::isSafe(name)) {
        setError(error, QStringLiteral("Neplatný název tabulky: ") + name);
        return false;
    }
    return exec(QStringLiteral("DROP TABLE IF EXISTS ") + TableNames::quoted(name), {}, error);
}

bool StoreDatabase::exec(const QString &sql, const QVariantList &values, QString *error, QSqlQuery *query)
{
    if (!isOpen()) {
        setError(error, notOpenText());
        return false;
    }
    QSqlQuery local(database());
    QSqlQuery &q = query ? *query : local;
    // The caller's query is rebuilt on this connection, which drops any statement it held before.
    if (query)
        q = QSqlQuery(database());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        setError(error, errorText(q.lastError()));
        return false;
    }
    // Values bind by position, so their order must match the placeholders in sql.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        setError(error, errorText(q.lastError()));
        return false;
    }
    return true;
}

QVariant StoreDatabase::scalar(const QString &sql, const QVariantList &values, bool *ok, QString *error)
{
    QSqlQuery q(database());
    // Going through exec shares its closed-database check and its error text; q keeps the result
    // for reading.
    const bool ran = exec(sql, values, error, &q);
    if (ok)
        *ok = ran;
    // When a statement ran but gave no row, the result is an invalid QVariant while *ok stays
    // true.
    if (!ran || !q.next())
        return QVariant();
    return q.value(0);
}

bool StoreDatabase::transaction(QString *error)
{
    if (!isOpen() || !database().transaction()) {
        // isOpen() is asked again to tell a closed database apart from a refused transaction.
        setError(error, isOpen() ? errorText(database().lastError()) : notOpenText());
        return false;
    }
    return true;
}

bool StoreDatabase::commit(QString *error)
{
    QSqlDatabase db = database();
    if (!db.commit()) {
        setError(error, errorText(db.lastError()));
        // The rollback keeps a failed commit from leaving the connection inside an open
        // transaction.
        db.rollback();
        return false;
    }
    return true;
}

void StoreDatabase::rollback()
{
    if (isOpen())
        database().rollback();
}
