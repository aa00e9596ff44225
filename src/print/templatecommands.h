#pragma once

#include "print/templatestore.h"

#include <functional>
#include <optional>

// The template management of every print window: the checks of the selection, the refusals,
// the questions and the store operations, with the program's messages. The windows only
// collect the selected rows and ask for names and files.
namespace TemplateCommands {

enum class Action { SetDefault, Delete, Copy, Rename, Edit, Export, Import };

// The one selected row; otherwise says why (too many / none) and returns nothing.
std::optional<TemplateStore::Row> single(const QList<TemplateStore::Row> &selected, Action action);

// Asks for a template name (the name dialog): false when cancelled.
using AskName = std::function<bool(QString &name)>;

bool setDefault(TemplateStore &store, const QList<TemplateStore::Row> &selected);
// Refuses a built-in and the default; asks before deleting.
bool remove(TemplateStore &store, const QList<TemplateStore::Row> &selected);
// Proposes "kopie " + name; a name the module already has is refused and asked again.
bool copy(
    TemplateStore &store, const QList<TemplateStore::Row> &selected, const AskName &askName, lapora::DateTimeMs now);
bool rename(TemplateStore &store, const QList<TemplateStore::Row> &selected, const AskName &askName);
// Whether the selected template may be edited: not a built-in, and the operator confirms.
std::optional<TemplateStore::Row> confirmEdit(const QList<TemplateStore::Row> &selected);
// Stores an edited text when it is a valid template; a broken one is refused with its line.
bool saveEdited(TemplateStore &store, int counter, const QString &text, lapora::DateTimeMs now);

// The proposed export file name: module + "_" + name.
QString exportName(const TemplateStore::Row &row);
// Writes the template text to path (".pts" added when missing). Says what failed.
bool exportTo(const TemplateStore::Row &row, const QString &path);
// Not for a built-in; asks, checks that the file is a valid template, replaces the text and says so.
bool importFrom(
    TemplateStore &store, const QList<TemplateStore::Row> &selected, const QString &path, lapora::DateTimeMs now);

} // namespace TemplateCommands
