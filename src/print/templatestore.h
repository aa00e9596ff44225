#pragma once

#include "common/timevalue.h"
#include "common/usermessage.h"

#include <QList>
#include <QString>

#include <optional>

class StoreDatabase;

// The print templates of the templates table (predlohy): each row is one template of one print
// module, with a name unique in its module, a description, the template text, the time of the
// last change, the default flag (the module's template that printing uses) and the built-in flag.
// Every value is bound; nothing typed by the operator reaches the SQL text.
class TemplateStore
{
public:
    struct Row {
        int counter = 0; // Pocitadlo
        QString module; // Modul
        QString name; // Nazev
        QString description; // Popis
        QString text; // Predloha
        lapora::DateTimeMs modified = 0; // Modifikovano
        bool isDefault = false; // Vychozi
        bool builtIn = false; // Vzor
    };

    // ptsFolder: where the temporary template files go (with or without the trailing '/').
    TemplateStore(StoreDatabase &db, const QString &ptsFolder);

    // Creates the table when it is missing.
    bool ensureTable(QString *error = nullptr);

    QList<Row> list(const QString &module, QString *error = nullptr) const;
    std::optional<Row> defaultOf(const QString &module, QString *error = nullptr) const;
    std::optional<Row> byCounter(int counter, QString *error = nullptr) const;
    bool nameExists(const QString &module, const QString &name, QString *error = nullptr) const;

    // Installs the program's built-in template of a module when the module has none or when the
    // stored one differs from the program's text (a newer program): the module's built-in rows
    // are replaced by the new one; a replaced built-in that was the default stays the default,
    // and a module whose only template it is gets it as the default. Returns false on a database
    // error; *installed tells whether anything was written.
    bool installBuiltinTemplate(const QString &module, const QString &name, const QString &text,
        const QString &description, lapora::DateTimeMs now, bool *installed = nullptr, QString *error = nullptr);

    bool setDefault(int counter, QString *error = nullptr);
    bool rename(int counter, const QString &name, QString *error = nullptr);
    bool remove(int counter, QString *error = nullptr);
    bool replaceText(int counter, const QString &text, lapora::DateTimeMs now, QString *error = nullptr);
    // A copy of the template under a new name in the same module (not default, not built-in);
    // returns its counter, 0 on a failure.
    int copy(int counter, const QString &name, lapora::DateTimeMs now, QString *error = nullptr);

    // The temporary template file of a print: the pts folder + module + counter + a unique part
    // + ".pts". Returns the file's path, or an empty text when it could not be written.
    QString writeTemplateFile(int counter, const QString &module, const QString &text, QString *error = nullptr) const;
    // Deletes a temporary template file and its ".BAK" when present; a failure is told to the
    // operator ("Nepodařilo se smazat dočasný soubor předlohy: ..."), or, with problem, comes
    // back there unless it already holds a message.
    static bool deleteTemplateFiles(const QString &path, UserMessage *problem = nullptr);

private:
    StoreDatabase &m_db;
    QString m_ptsFolder;
};
