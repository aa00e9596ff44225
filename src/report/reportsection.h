#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What one run of a template shows: the numbered parameters (parameter 1 is parameters[0]) and a
// data set of text rows with named fields. A document is a list of sections; each starts on a
// new page.
struct ReportSection {
    QStringList parameters;
    QStringList fields;
    QList<QStringList> rows;

    // The column of a field; -1 when the data set has none of that name.
    int fieldIndex(const QString &name) const { return int(fields.indexOf(name)); }
    void addRow(const QStringList &row) { rows.append(row); }
};
