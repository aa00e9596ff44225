/*
 * Runs one prepared SQL statement, usually a write, repeatedly. When the Qt connection is SQLite
 * built from this program's own library, it prepares, binds and steps through the sqlite3 C API.
 * Otherwise every call falls back to a forward-only QSqlQuery. The first error is kept in m_error,
 * and a later step() then fails.
 */
#include "store/sqlitestatement.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <sqlite3.h>

SqliteStatement::SqliteStatement(const QSqlDatabase &db, const QString &sql)
    : m_query(db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The pointer cast below is only valid when the driver's handle really holds a sqlite3*.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        m_error = QStringLiteral("databáze není SQLite");
        return;
    }
    // The driver's library must be this program's: the same build answers the same source id.
    QSqlQuery source(db);
    const bool sameLibrary = source.exec(QStringLiteral("SELECT sqlite_source_id()")) && source.next()
        && source.value(0).toString().toLatin1() == QByteArray(sqlite3_sourceid());
    source.finish();
    sqlite3 *const connection = *static_cast<sqlite3 *const *>(handle.constData());
    // If the library differs, the raw connection cannot be used with this build's sqlite3
    // functions, so the statement goes through QSqlQuery instead.
    if (!sameLibrary || !connection) {
        m_query.setForwardOnly(true);
        m_prepared = m_query.prepare(sql);
        if (!m_prepared)
            m_error = m_query.lastError().text();
        return;
    }
    m_db = connection;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        // Finalizing a null statement does nothing, so this is right whether or not prepare left
        // one.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

// Only the first failing code's message is kept, so the step that follows reports the original
// cause.
void SqliteStatement::keep(int code)
{
    if (code != SQLITE_OK && m_error.isEmpty())
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
}

void SqliteStatement::bind(int column, const QString &text)
{
    if (!m_statement) {
        m_query.bindValue(column, text);
        return;
    }
    // A null QString binds SQL NULL, while an empty one binds empty text.
    if (text.isNull()) {
        keep(sqlite3_bind_null(m_statement, column + 1));
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, because utf8 is freed when this call returns.
    keep(sqlite3_bind_text(m_statement, column + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
}

void SqliteStatement::bind(int column, qint64 value)
{
    if (!m_statement) {
        m_query.bindValue(column, value);
        return;
    }
    keep(sqlite3_bind_int64(m_statement, column + 1, value));
}

void SqliteStatement::bind(int column, double value)
{
    if (!m_statement) {
        m_query.bindValue(column, value);
        return;
    }
    keep(sqlite3_bind_double(m_statement, column + 1, value));
}

void SqliteStatement::bindAscii(int column, const char *text, int size)
{
    if (!m_statement) {
        m_query.bindValue(column, QString::fromLatin1(text, size));
        return;
    }
    // SQLITE_STATIC does not copy, so the caller's buffer must stay valid until the statement is
    // stepped.
    keep(sqlite3_bind_text(m_statement, column + 1, text, size, SQLITE_STATIC));
}

bool SqliteStatement::step()
{
    if (!m_statement) {
        if (!m_prepared)
            return false;
        if (m_query.exec())
            return true;
        m_error = m_query.lastError().text();
        return false;
    }
    // A failed bind stops the step. The reset still runs so the statement is not left
    // mid-execution.
    if (!m_error.isEmpty()) {
        sqlite3_reset(m_statement);
        return false;
    }
    const int code = sqlite3_step(m_statement);
    // Only SQLITE_DONE counts as success, so a statement that returns a row fails here. The reset
    // after it keeps the bindings for the next step.
    if (code != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_statement);
    return code == SQLITE_DONE;
}
