/*
 * Carries out the print windows' template management on a TemplateStore and shows every warning,
 * question and error through Prompt. Most commands first call single, which keeps exactly one
 * selected row and otherwise warns with a text chosen by the Action. They then refuse built-in
 * rows where the command would change them, ask for confirmation or a name, and call the store,
 * reporting its failures through databaseError. Template texts pass ReportTemplate::parse before
 * saveEdited or importFrom stores them, and names go through askNewName, which uses the window's
 * AskName callback.
 */
#include "print/templatecommands.h"

#include "common/atomicfile.h"
#include "common/prompt.h"
#include "report/reporttemplate.h"

#include <QFile>
#include <QFileInfo>

using Row = TemplateStore::Row;

namespace TemplateCommands {

namespace {

const QString kAttention = QStringLiteral("Pozor");
const QString kNotAllowed = QStringLiteral("Editace není povolena.");

// The store's own error text is appended to one common message.
void databaseError(const QString &error)
{
    Prompt::message(QStringLiteral("Operace s tiskovou předlohou se nezdařila: ") + error,
        QStringLiteral("Chyba databáze"), Prompt::Icon::Error);
}

// Asks for a name until it is new in the module or the dialog is cancelled.
bool askNewName(TemplateStore &store, const Row &row, const AskName &askName, QString &name)
{
    // name is in and out, so each pass offers the last entry, trimmed, again. A blank entry asks
    // again without a message. The row's own current name also exists in its module, so rename
    // accepts only a different name.
    for (;;) {
        if (!askName(name))
            return false;
        name = name.trimmed();
        if (name.isEmpty())
            continue;
        if (!store.nameExists(row.module, name))
            return true;
        Prompt::message(QStringLiteral("Zvolený název předlohy už existuje, použijte prosím jiný!"),
            QStringLiteral("Duplicitní název předlohy."), Prompt::Icon::Warning);
    }
}

} // namespace

std::optional<Row> single(const QList<Row> &selected, Action action)
{
    // Too many rows are checked before none. SetDefault, Delete and Edit keep the general text.
    if (selected.size() > 1) {
        QString text = QStringLiteral("Můžete označit maximálně jednu předlohu!");
        switch (action) {
        case Action::Copy:
            text = QStringLiteral("Můžete označit maximálně jednu předlohu pro kopírování!");
            break;
        case Action::Rename:
            text = QStringLiteral("Můžete označit maximálně jednu předlohu u které chcete opravit název!");
            break;
        case Action::Export:
            text = QStringLiteral("Můžete označit maximálně jednu předlohu pro Export!");
            break;
        case Action::Import:
            text = QStringLiteral("Můžete označit maximálně jednu předlohu do které se provede import!");
            break;
        default:
            break;
        }
        Prompt::message(text, kAttention, Prompt::Icon::Warning);
        return std::nullopt;
    }
    if (selected.isEmpty()) {
        // Each Action has its own empty-selection text. The caption stays "Není nic označeno."
        // unless the case replaces it.
        QString text, caption = QStringLiteral("Není nic označeno.");
        switch (action) {
        case Action::SetDefault:
            text = QStringLiteral("Označte prosím v tabulce předlohu, kterou chcete nastavit jako výchozí!");
            break;
        case Action::Delete:
            text = QStringLiteral("Označte prosím v tabulce předlohu, kterou chcete nevratně smazat!");
            break;
        case Action::Copy:
            text = QStringLiteral(
                "Označte prosím v tabulce nějakou existující předlohu, ze které se nová předloha zkopíruje");
            break;
        case Action::Rename:
            text = QStringLiteral("Označte prosím v tabulce nějakou existující předlohu u niž chcete opravit název");
            caption = QStringLiteral("Není označena žádná předloha.");
            break;
        case Action::Edit:
            text = QStringLiteral("Označte prosím v tabulce předlohu, kterou chcete editovat!");
            break;
        case Action::Export:
            text = QStringLiteral("Označte prosím předlohu v tabulce, kterou chcete Exportovat do souboru!");
            caption = kAttention;
            break;
        case Action::Import:
            text = QStringLiteral("Označte prosím předlohu v tabulce, kterou chcete nahradit předlohou ze souboru!");
            caption = kAttention;
            break;
        }
        Prompt::message(text, caption, Prompt::Icon::Warning);
        return std::nullopt;
    }
    return selected.first();
}

bool setDefault(TemplateStore &store, const QList<Row> &selected)
{
    const auto row = single(selected, Action::SetDefault);
    if (!row)
        return false;
    QString error;
    if (!store.setDefault(row->counter, &error)) {
        databaseError(error);
        return false;
    }
    return true;
}

bool remove(TemplateStore &store, const QList<Row> &selected)
{
    const auto row = single(selected, Action::Delete);
    if (!row)
        return false;
    // Built-ins and the current default are refused before the question, so the operator is never
    // asked about a delete that cannot happen. Another template must be made the default first.
    if (row->builtIn) {
        Prompt::message(
            QStringLiteral("Vzorovou předlohu nelze smazat!"), QStringLiteral("Nelze Smazat."), Prompt::Icon::Warning);
        return false;
    }
    if (row->isDefault) {
        Prompt::message(
            QStringLiteral("Pozor tato předloha je výchozí pro tisk. Než ji budete moci smazat, musíte označit "
                           "nějakou jinou předlohu jako výchozí pro tisk!"),
            QStringLiteral("Nelze smazat."), Prompt::Icon::Warning);
        return false;
    }
    // No is the default button, so pressing Enter keeps the template.
    if (Prompt::question(QStringLiteral("Opravdu si přejete smazat označenu tiskovou předlohu s názvem: ") + row->name
                + QStringLiteral(" ? Jedná se o nevratnou operaci!"),
            QStringLiteral("Oravdu smazat ?"), Prompt::Icon::Question,
            Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::No)
        != Prompt::Button::Yes)
        return false;
    QString error;
    if (!store.remove(row->counter, &error)) {
        databaseError(error);
        return false;
    }
    return true;
}

bool copy(TemplateStore &store, const QList<Row> &selected, const AskName &askName, lapora::DateTimeMs now)
{
    const auto row = single(selected, Action::Copy);
    if (!row)
        return false;
    // Built-ins are not refused here, because a copy is how they become editable. For example,
    // "VZOR X" is proposed as "kopie VZOR X".
    QString name = QStringLiteral("kopie ") + row->name;
    if (!askNewName(store, *row, askName, name))
        return false;
    QString error;
    // A zero result from the store is taken as failure.
    if (store.copy(row->counter, name, now, &error) == 0) {
        databaseError(error);
        return false;
    }
    return true;
}

bool rename(TemplateStore &store, const QList<Row> &selected, const AskName &askName)
{
    const auto row = single(selected, Action::Rename);
    if (!row)
        return false;
    if (row->builtIn) {
        Prompt::message(QStringLiteral("Vzorovou předlohu nelze přejmenovat!"), kNotAllowed, Prompt::Icon::Warning);
        return false;
    }
    QString name = row->name;
    if (!askNewName(store, *row, askName, name))
        return false;
    QString error;
    if (!store.rename(row->counter, name, &error)) {
        databaseError(error);
        return false;
    }
    return true;
}

std::optional<Row> confirmEdit(const QList<Row> &selected)
{
    const auto row = single(selected, Action::Edit);
    if (!row)
        return std::nullopt;
    // The row comes back only after it passes the built-in check and the operator answers Yes.
    if (row->builtIn) {
        Prompt::message(QStringLiteral("Vzorovou předlohu nelze editovat. Vytvořte si nejprve nejprve její kopii!"),
            kNotAllowed, Prompt::Icon::Warning);
        return std::nullopt;
    }
    if (Prompt::question(QStringLiteral("Chystáte se editovat tiskovou předlohu s názvem: ") + row->name
                + QStringLiteral("? Provedené úpravy mohou mít vliv na funkčnost tisku!"),
            QStringLiteral("Potvrdit Editaci?"))
        != Prompt::Button::Yes)
        return std::nullopt;
    return row;
}

bool saveEdited(TemplateStore &store, int counter, const QString &text, lapora::DateTimeMs now)
{
    QString why;
    // Parsing comes before the store call, so a broken text leaves the stored version untouched.
    // why carries the parser's reason to the operator.
    if (!ReportTemplate::parse(text, &why)) {
        Prompt::message(QStringLiteral("Předlohu nelze uložit, obsahuje chybu:\n") + why,
            QStringLiteral("Chybná předloha"), Prompt::Icon::Warning);
        return false;
    }
    QString error;
    if (!store.replaceText(counter, text, now, &error)) {
        databaseError(error);
        return false;
    }
    return true;
}

QString exportName(const Row &row)
{
    // For example, STATD and "Moje" give "STATD_Moje"; exportTo adds the extension.
    return row.module + u'_' + row.name;
}

bool exportTo(const Row &row, const QString &path)
{
    QString file = path;
    // The check ignores case: "a.PTS" stays as it is, and "a" becomes "a.pts".
    if (!file.endsWith(QLatin1String(".pts"), Qt::CaseInsensitive))
        file += QStringLiteral(".pts");
    QString error;
    // Written as UTF-8, the encoding importFrom reads back.
    if (!AtomicFile::write(file, row.text.toUtf8(), &error)) {
        Prompt::message(
            QStringLiteral("Předlohu se nepodařilo uložit do souboru ") + file + QStringLiteral(": ") + error,
            QStringLiteral("Chyba exportu"), Prompt::Icon::Error);
        return false;
    }
    return true;
}

bool importFrom(TemplateStore &store, const QList<Row> &selected, const QString &path, lapora::DateTimeMs now)
{
    const auto row = single(selected, Action::Import);
    if (!row)
        return false;
    if (row->builtIn) {
        Prompt::message(QStringLiteral("Vzorovou předlohu nelze měnit, ani nahradit importem!"), kNotAllowed,
            Prompt::Icon::Warning);
        return false;
    }
    const QString fileName = QFileInfo(path).fileName();
    // The question comes before the file is opened or parsed, so an unreadable or invalid file is
    // reported only after the operator agreed. No is the default button.
    if (Prompt::question(
            QStringLiteral("POZOR. Jste si naprosto jisti, že chcete nahradit stávající předlohu s názvem: ")
                + row->name + QStringLiteral(" předlohou předlohy ze souboru s názvem: ") + fileName
                + QStringLiteral(" !?"),
            QStringLiteral("Nevratná operace"), Prompt::Icon::Warning,
            Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::No)
        != Prompt::Button::Yes)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Prompt::message(QStringLiteral("Soubor ") + path + QStringLiteral(" nelze číst: ") + file.errorString(),
            QStringLiteral("Chyba importu"), Prompt::Icon::Error);
        return false;
    }
    // The store is changed only after both the read and the parse succeed, and the success message
    // follows only a successful replaceText.
    const QString text = QString::fromUtf8(file.readAll());
    QString why;
    if (!ReportTemplate::parse(text, &why)) {
        Prompt::message(QStringLiteral("Soubor ") + fileName + QStringLiteral(" není platná tisková předloha:\n") + why,
            QStringLiteral("Chyba importu"), Prompt::Icon::Warning);
        return false;
    }
    QString error;
    if (!store.replaceText(row->counter, text, now, &error)) {
        databaseError(error);
        return false;
    }
    Prompt::message(QStringLiteral("Import předlohy ze souboru: ") + fileName + QStringLiteral(" proběhl v pořádku"),
        QStringLiteral("Import OK"), Prompt::Icon::Information);
    return true;
}

} // namespace TemplateCommands
