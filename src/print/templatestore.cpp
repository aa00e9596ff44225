/*
 * Keeps the print templates in the predlohy table through StoreDatabase and writes or deletes
 * their temporary .pts files. The read methods share one column list and one row mapper, so a
 * column added to the SELECT must also be read in rowFrom at the same position.
 * installBuiltinTemplate and setDefault each run in a transaction and roll back on a failed step,
 * while rename, remove, replaceText and copy are single statements. The file helpers use the
 * folder given at construction, which the constructor makes end in '/'.
 */
#include "print/templatestore.h"

#include "common/prompt.h"
#include "store/sqlvalues.h"
#include "store/storedatabase.h"
#include "store/tablelayouts.h"
#include "store/tablenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryFile>

using namespace lapora;

namespace {

// The column order fixes the indexes that rowFrom reads, 0 for Pocitadlo up to 7 for Vzor. The
// trailing space lets a WHERE clause be appended directly.
const QString kSelect
    = QStringLiteral("SELECT Pocitadlo, Modul, Nazev, Popis, Predloha, Modifikovano, Vychozi, Vzor FROM predlohy ");

TemplateStore::Row rowFrom(const QSqlQuery &q)
{
    TemplateStore::Row r;
    r.counter = q.value(0).toInt();
    r.module = q.value(1).toString();
    r.name = q.value(2).toString();
    r.description = q.value(3).toString();
    r.text = q.value(4).toString();
    // The time and both flags are stored as text and converted through the SqlValues helpers.
    r.modified = SqlValues::dateTimeOr0(q.value(5).toString());
    r.isDefault = SqlValues::isYes(q.value(6).toString());
    r.builtIn = SqlValues::isYes(q.value(7).toString());
    return r;
}

} // namespace

// The '/' is added only when missing, so writeTemplateFile can join folder and file name by plain
// concatenation: "pts" becomes "pts/", and "pts/" stays as it is.
TemplateStore::TemplateStore(StoreDatabase &db, const QString &ptsFolder)
    : m_db(db)
    , m_ptsFolder(ptsFolder.endsWith(u'/') ? ptsFolder : ptsFolder + u'/')
{
}

// Returns true at once when the table exists, without comparing its columns to TableLayouts.
bool TemplateStore::ensureTable(QString *error)
{
    if (m_db.tableExists(TableNames::templates()))
        return true;
    return m_db.createTable(TableNames::templates(), TableLayouts::templates(), error);
}

// A failed query and a module with no templates both give an empty list.
QList<TemplateStore::Row> TemplateStore::list(const QString &module, QString *error) const
{
    QList<Row> rows;
    QSqlQuery q;
    if (!m_db.exec(kSelect + QStringLiteral("WHERE Modul = ? ORDER BY Pocitadlo"), { module }, error, &q))
        return rows;
    while (q.next())
        rows.append(rowFrom(q));
    return rows;
}

std::optional<TemplateStore::Row> TemplateStore::defaultOf(const QString &module, QString *error) const
{
    QSqlQuery q;
    if (!m_db.exec(
            kSelect + QStringLiteral("WHERE Modul = ? AND Vychozi = 'Ano' ORDER BY Pocitadlo"), { module }, error, &q))
        return std::nullopt;
    // If several rows carry the default flag, the ORDER BY makes the lowest counter win. No
    // default and a failed query both give nullopt.
    if (!q.next())
        return std::nullopt;
    return rowFrom(q);
}

std::optional<TemplateStore::Row> TemplateStore::byCounter(int counter, QString *error) const
{
    QSqlQuery q;
    // An unknown counter and a failed query both give nullopt.
    if (!m_db.exec(kSelect + QStringLiteral("WHERE Pocitadlo = ?"), { counter }, error, &q) || !q.next())
        return std::nullopt;
    return rowFrom(q);
}

bool TemplateStore::nameExists(const QString &module, const QString &name, QString *error) const
{
    bool ok = false;
    const QVariant v = m_db.scalar(
        QStringLiteral("SELECT COUNT(*) FROM predlohy WHERE Nazev = ? AND Modul = ?"), { name, module }, &ok, error);
    // When the count fails, ok stays false and the result is false, the same as for a free name.
    return ok && v.toInt() > 0;
}

bool TemplateStore::installBuiltinTemplate(const QString &module, const QString &name, const QString &text,
    const QString &description, DateTimeMs now, bool *installed, QString *error)
{
    if (installed)
        *installed = false;
    QSqlQuery q;
    if (!m_db.exec(kSelect + QStringLiteral("WHERE Modul = ? AND Vzor = 'Ano'"), { module }, error, &q))
        return false;
    // The scan over the module's built-in rows sets two flags. wasDefault records whether any of
    // them was the default, so the replacement inherits that. current records whether one already
    // has this name and text.
    bool wasDefault = false;
    bool current = false;
    int builtIns = 0;
    while (q.next()) {
        const Row r = rowFrom(q);
        ++builtIns;
        wasDefault = wasDefault || r.isDefault;
        current = current || (r.text == text && r.name == name);
    }
    // Nothing is written only when there is exactly one built-in row and it matches. Two
    // built-ins, even if one matches, are collapsed into one fresh row. In this case *installed
    // stays false.
    if (builtIns == 1 && current)
        return true;
    if (!m_db.transaction(error))
        return false;
    // The delete runs first, so the module holds at most one built-in afterwards. QString() in
    // place of 'Ano' keeps the new row out of every Vychozi = 'Ano' query until the check below.
    const bool ok
        = m_db.exec(QStringLiteral("DELETE FROM predlohy WHERE Modul = ? AND Vzor = 'Ano'"), { module }, error)
        && m_db.exec(QStringLiteral("INSERT INTO predlohy (Modul, Nazev, Popis, Predloha, Modifikovano, Vychozi, Vzor) "
                                    "VALUES (?, ?, ?, ?, ?, ?, 'Ano')"),
            { module, name, description, text, SqlValues::dateTime(now),
                wasDefault ? QStringLiteral("Ano") : QString() },
            error);
    if (!ok) {
        m_db.rollback();
        return false;
    }
    // The module's only template is its default; so is the built-in when no template is.
    bool counted = false;
    // Example: a module holding only the new built-in gives all = 1, so the built-in becomes the
    // default even when wasDefault was false. Three user templates with no default give defaults =
    // 0, and the built-in becomes the default too.
    const int all
        = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM predlohy WHERE Modul = ?"), { module }, &counted, error)
              .toInt();
    const int defaults
        = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM predlohy WHERE Modul = ? AND Vychozi = 'Ano'"), { module },
                  &counted, error)
              .toInt();
    // A failed count or a failed update also rolls back the delete and the insert, so the old
    // built-in rows stay.
    if (!counted
        || ((all == 1 || defaults == 0)
            && !m_db.exec(QStringLiteral("UPDATE predlohy SET Vychozi = 'Ano' WHERE Modul = ? AND Vzor = 'Ano'"),
                { module }, error))) {
        m_db.rollback();
        return false;
    }
    // A failed commit returns false and leaves *installed false.
    if (!m_db.commit(error))
        return false;
    if (installed)
        *installed = true;
    return true;
}

// The row is looked up first to get the module whose flags are cleared. An unknown counter returns
// false before any transaction starts.
bool TemplateStore::setDefault(int counter, QString *error)
{
    const auto row = byCounter(counter, error);
    if (!row)
        return false;
    if (!m_db.transaction(error))
        return false;
    // Clearing the whole module before setting one row leaves exactly one default per module. The
    // rollback undoes the clearing if the second update fails.
    if (!m_db.exec(QStringLiteral("UPDATE predlohy SET Vychozi = 'Ne' WHERE Modul = ?"), { row->module }, error)
        || !m_db.exec(QStringLiteral("UPDATE predlohy SET Vychozi = 'Ano' WHERE Pocitadlo = ?"), { counter }, error)) {
        m_db.rollback();
        return false;
    }
    return m_db.commit(error);
}

// The name is written as given; uniqueness in the module is not checked here.
bool TemplateStore::rename(int counter, const QString &name, QString *error)
{
    return m_db.exec(QStringLiteral("UPDATE predlohy SET Nazev = ? WHERE Pocitadlo = ?"), { name, counter }, error);
}

// Nothing here stops the default row from being removed. That leaves the module without a row for
// defaultOf to find.
bool TemplateStore::remove(int counter, QString *error)
{
    return m_db.exec(QStringLiteral("DELETE FROM predlohy WHERE Pocitadlo = ?"), { counter }, error);
}

// Only the text and the modification time change; the name, module and flags stay.
bool TemplateStore::replaceText(int counter, const QString &text, DateTimeMs now, QString *error)
{
    return m_db.exec(QStringLiteral("UPDATE predlohy SET Predloha = ?, Modifikovano = ? WHERE Pocitadlo = ?"),
        { text, SqlValues::dateTime(now), counter }, error);
}

// The copy gets an empty description and both flags 'Ne'. The counter comes from lastInsertId, and
// an invalid id also converts to 0.
int TemplateStore::copy(int counter, const QString &name, DateTimeMs now, QString *error)
{
    const auto source = byCounter(counter, error);
    if (!source)
        return 0;
    QSqlQuery q;
    if (!m_db.exec(QStringLiteral("INSERT INTO predlohy (Modul, Nazev, Popis, Predloha, Modifikovano, Vychozi, Vzor) "
                                  "VALUES (?, ?, '', ?, ?, 'Ne', 'Ne')"),
            { source->module, name, source->text, SqlValues::dateTime(now) }, error, &q))
        return 0;
    return q.lastInsertId().toInt();
}

QString TemplateStore::writeTemplateFile(int counter, const QString &module, const QString &text, QString *error) const
{
    // The result of mkpath is not checked; a missing folder shows up as a failed open below.
    QDir().mkpath(m_ptsFolder);
    // Example: folder "pts/", module "RES" and counter 7 give a name like "pts/RES7-a1B2c3.pts".
    // QTemporaryFile replaces the six X so the name is unique.
    QTemporaryFile file(m_ptsFolder + module + QString::number(counter) + QStringLiteral("-XXXXXX.pts"));
    // Auto-remove is off so the file outlives this QTemporaryFile object; deleteTemplateFiles is
    // the matching cleanup.
    file.setAutoRemove(false);
    // A failed open, write or flush removes any file already created and returns an empty path.
    if (!file.open() || file.write(text.toUtf8()) < 0 || !file.flush()) {
        if (error)
            *error = file.errorString();
        if (!file.fileName().isEmpty())
            QFile::remove(file.fileName());
        return QString();
    }
    file.close();
    return file.fileName();
}

bool TemplateStore::deleteTemplateFiles(const QString &path, UserMessage *problem)
{
    if (path.isEmpty())
        return true;
    bool ok = true;
    // Cutting off ".pts" lets the ".BAK" beside it be found. "a/RES7-x.pts" gives the base
    // "a/RES7-x", and both a/RES7-x.pts and a/RES7-x.BAK are tried.
    const QString base = path.endsWith(QLatin1String(".pts")) ? path.chopped(4) : path;
    for (const QString &suffix : { QStringLiteral(".pts"), QStringLiteral(".BAK") }) {
        const QString file = base + suffix;
        // A file that is already gone is not a failure. The second suffix is tried even when the
        // first one fails.
        if (QFileInfo::exists(file) && !QFile::remove(file)) {
            ok = false;
            const UserMessage failed { QStringLiteral("Nepodařilo se smazat dočasný soubor předlohy: ")
                    + QFileInfo(file).fileName(),
                QStringLiteral("Chyba mazání souboru"), Prompt::Icon::Error };
            // Without problem, a message box is shown for each failed file. With problem, only the
            // first failure is kept.
            if (!problem)
                failed.show();
            else if (problem->isEmpty())
                *problem = failed;
        }
    }
    return ok;
}
