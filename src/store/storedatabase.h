#pragma once

#include "store/tablelayouts.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class QSqlQuery;

// One SQLite database file behind its own named Qt SQL connection. Every statement goes through
// exec(): values are bound as parameters and table names come only from TableNames, checked
// before they reach the SQL text.
class StoreDatabase
{
public:
    enum class Durability {
        // The default journal; a transaction is on disk when it commits.
        Normal,
        // WAL with synchronous=FULL: every single write is on disk when its statement returns.
        WalFull,
    };

    StoreDatabase();
    ~StoreDatabase();
    StoreDatabase(const StoreDatabase &) = delete;
    StoreDatabase &operator=(const StoreDatabase &) = delete;

    bool open(const QString &filePath, Durability durability, QString *error = nullptr);
    void close();
    bool isOpen() const;
    QString filePath() const { return m_filePath; }
    QString connectionName() const { return m_connection; }
    QSqlDatabase database() const;

    // Whether a table of that name exists, comparing names as file names compare (letter case
    // ignored, Czech letters included). An unsafe name never exists.
    bool tableExists(const QString &name) const;
    // The names of all tables of the program (SQLite's own tables left out).
    QStringList tableNames() const;

    bool createTable(const QString &name, const QList<TableLayouts::Field> &fields, QString *error = nullptr);
    bool dropTable(const QString &name, QString *error = nullptr);

    // Prepares and runs one statement with the values bound in order. With `query`, the caller
    // reads the result from it.
    bool exec(
        const QString &sql, const QVariantList &values = {}, QString *error = nullptr, QSqlQuery *query = nullptr);
    // The first column of the first row, or an invalid value when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {}, bool *ok = nullptr, QString *error = nullptr);

    bool transaction(QString *error = nullptr);
    bool commit(QString *error = nullptr);
    void rollback();

private:
    QString m_connection;
    QString m_filePath;
    // Kept here: the running-race backup asks on every reply of a ramp, and asking Qt's
    // connection registry takes a lock.
    bool m_open = false;
    QString m_openError; // why the last open failed, for every call that follows
    QString notOpenText() const;
};
