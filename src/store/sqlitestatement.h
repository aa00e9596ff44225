#pragma once

#include <QSqlQuery>
#include <QString>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

// A statement run straight on the SQLite connection of a QSQLITE database, for the one place
// that writes a couple of hundred thousand values at once (a stored race's lap rows): Qt's
// binding makes a QVariant, a placeholder name and a UTF-16 copy of every value, which costs
// more than SQLite's own work. The statement shares the connection, and so the transaction,
// of the QSqlDatabase. Values keep the types Qt gives them: a null text is NULL, a number an
// integer or a real. A Qt whose driver carries its own copy of SQLite (another build than the
// system's) cannot lend its handle to this program's library: the statement then runs through
// QSqlQuery, slower but the same.
class SqliteStatement
{
public:
    SqliteStatement(const QSqlDatabase &db, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // False when the database is not SQLite or the statement did not compile (see error()).
    bool isValid() const { return m_statement != nullptr || m_prepared; }
    // Whether the statement runs straight on SQLite (else through QSqlQuery).
    bool isDirect() const { return m_statement != nullptr; }
    QString error() const { return m_error; }

    // Columns count from 0, as in QSqlQuery::bindValue. A value stays bound for the next rows
    // until it is bound again.
    void bind(int column, const QString &text);
    void bind(int column, qint64 value);
    void bind(int column, double value);
    // Bytes that must stay unchanged until the next step(): no copy is made.
    void bindAscii(int column, const char *text, int size);

    // Writes a row and makes the statement ready for the next one; false with error().
    bool step();

private:
    void keep(int code);

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QSqlQuery m_query; // the way through Qt
    bool m_prepared = false;
    QString m_error;
};
