#pragma once

#include <QList>
#include <QString>

// The program's own templates of the print modules: constants written in the report template
// text (see ReportTemplate), installed into the templates table by installBuiltinTemplate.
namespace BuiltinTemplates {

struct Builtin {
    QString module;
    QString name;
    QString description;
    QString text;
};

// TISK5R .. TISK15R and TISK20R.
Builtin mainPrint(int columns);
// The column counts that have a built-in main print template.
QList<int> mainPrintColumns();
Builtin resultList(bool byLaps); // VYSL2 when byLaps, else VYSL1
Builtin pit();
Builtin changes();

// Every built-in template of the print windows.
QList<Builtin> all();

} // namespace BuiltinTemplates
