#pragma once

#include "definitions/definitionstore.h"

#include <QAbstractTableModel>

// GridDefinic: the definitions of the shown race, one row per kart, with the columns "Číslo
// káry" (on a money-green background), "Jméno jezdce" and "Země".
class DefinitionGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Kara, Jmeno, Country, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<DefinitionRow> &rows);
    const DefinitionRow &row(int index) const { return m_rows.at(index); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<DefinitionRow> m_rows;
};
