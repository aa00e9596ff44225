/*
 * Brings a PostgreSQL database up to the newest of the numbered SQL files built into the program's
 * resources. steps() lists the files in name order, currentVersion() reads the highest number
 * recorded in lapora_schema_version, and upgrade() runs each later file statement by statement
 * inside its own transaction. Each step locks the version table and checks again before it runs,
 * so a step that another connection applied in the meantime is skipped.
 */
#include "central/centralschema.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace CentralSchema {

namespace {

// When no pointer is passed, the error is dropped and the caller sees only the return value.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Prefers the server's own message and falls back to Qt's combined text when the driver gave none.
QString errorText(const QSqlError &e)
{
    const QString text = e.databaseText().trimmed();
    return text.isEmpty() ? e.text().trimmed() : text;
}

// The statements of a step: our files end every statement with ";" at the end of a line and
// keep no ";" at a line's end anywhere else (no function bodies).
QStringList statements(const QString &sql)
{
    QStringList result;
    QString current;
    // For example, "CREATE TABLE t (\n a int\n);\n-- next\nCREATE INDEX i ON t (a);" gives two
    // statements; the comment line is dropped and each statement keeps its inner line breaks.
    for (const QString &line : sql.split(u'\n')) {
        const QString trimmed = line.trimmed();
        // Only lines that are comments as a whole are dropped; a "--" after code stays in the
        // statement.
        if (trimmed.startsWith(QLatin1String("--")) || trimmed.isEmpty())
            continue;
        current += line + u'\n';
        if (trimmed.endsWith(u';')) {
            result.append(current.trimmed());
            current.clear();
        }
    }
    // Text after the last ";" still runs as a final statement.
    if (!current.trimmed().isEmpty())
        result.append(current.trimmed());
    return result;
}

bool run(QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        setError(error, errorText(q.lastError()));
        return false;
    }
    return true;
}

} // namespace

QList<Step> steps()
{
    QList<Step> result;
    // Only names that start with digits and an underscore count: "001_races.sql" gives version 1.
    // A file that does not match, or cannot be opened, is skipped.
    static const QRegularExpression numbered(QStringLiteral("^(\\d+)_.*\\.sql$"));
    const QDir dir(QStringLiteral(":/central/sql"));
    // The files are sorted by name, so the order follows the numbers as long as the numbers are
    // written with the same width.
    for (const QString &name : dir.entryList({ QStringLiteral("*.sql") }, QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch m = numbered.match(name);
        QFile file(dir.filePath(name));
        if (!m.hasMatch() || !file.open(QIODevice::ReadOnly))
            continue;
        result.append({ m.captured(1).toInt(), name, QString::fromUtf8(file.readAll()) });
    }
    return result;
}

int latestVersion()
{
    const QList<Step> all = steps();
    // The version of the last step in name order; 0 when no file is built in.
    return all.isEmpty() ? 0 : all.last().version;
}

int currentVersion(QSqlDatabase db, QString *error)
{
    QSqlQuery q(db);
    // to_regclass gives NULL instead of an error for a missing table, so a fresh database reads as
    // version 0 without a failed statement.
    if (!q.exec(QStringLiteral("SELECT to_regclass('lapora_schema_version') IS NOT NULL")) || !q.next()) {
        setError(error, errorText(q.lastError()));
        return -1;
    }
    if (!q.value(0).toBool())
        return 0;
    // COALESCE keeps a version table with no rows at 0.
    if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM lapora_schema_version")) || !q.next()) {
        setError(error, errorText(q.lastError()));
        return -1;
    }
    return q.value(0).toInt();
}

bool upgrade(QSqlDatabase db, QString *error, int upTo)
{
    // The version is read only once. A step applied by another console after this read is caught
    // by the check inside that step's own transaction.
    const int at = currentVersion(db, error);
    if (at < 0)
        return false;
    // Made by the first console that connects (asked first: the server would note every
    // "already exists" on the uploader's error output).
    if (at == 0
        && !run(db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS lapora_schema_version ("
                           "version integer PRIMARY KEY, file text NOT NULL, "
                           "applied_at timestamptz NOT NULL DEFAULT now())"),
            error))
        return false;
    for (const Step &step : steps()) {
        // The steps come in order, so the first one past upTo ends the loop.
        if (upTo >= 0 && step.version > upTo)
            break;
        if (step.version <= at)
            continue;
        if (!db.transaction()) {
            setError(error, errorText(db.lastError()));
            return false;
        }
        auto fail = [&] {
            db.rollback();
            return false;
        };
        // Locked, then asked: a console that waited here finds the step done by the other one.
        if (!run(db, QStringLiteral("LOCK TABLE lapora_schema_version IN EXCLUSIVE MODE"), error))
            return fail();
        QSqlQuery done(db);
        done.prepare(QStringLiteral("SELECT 1 FROM lapora_schema_version WHERE version = ?"));
        done.addBindValue(step.version);
        if (!done.exec()) {
            setError(error, errorText(done.lastError()));
            return fail();
        }
        // Another console recorded this step while this one waited for the lock, so the empty
        // transaction is rolled back and the next step is tried.
        if (done.next()) {
            db.rollback();
            continue;
        }
        for (const QString &statement : statements(step.sql))
            if (!run(db, statement, error)) {
                // The file name is put in front of the server's words, as in "002_top10.sql: ...".
                setError(error, step.name + QStringLiteral(": ") + (error ? *error : QString()));
                return fail();
            }
        // The step is recorded in the same transaction as its statements, so either the step ran
        // and is recorded, or neither happened.
        QSqlQuery record(db);
        record.prepare(QStringLiteral("INSERT INTO lapora_schema_version (version, file) VALUES (?, ?)"));
        record.addBindValue(step.version);
        record.addBindValue(step.name);
        if (!record.exec()) {
            setError(error, errorText(record.lastError()));
            return fail();
        }
        if (!db.commit()) {
            setError(error, errorText(db.lastError()));
            return fail();
        }
    }
    return true;
}

} // namespace CentralSchema
