#pragma once

#include "print/templatestore.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QWidget;

// The templates of one print module as a grid: the default's Výchozí cell red and bold, a
// built-in's Vzor cell blue.
class TemplateListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Name, Description, Default, BuiltIn, Modified, ColumnCount };
    explicit TemplateListModel(QObject *parent = nullptr);
    void setRows(const QList<TemplateStore::Row> &rows);
    const QList<TemplateStore::Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<TemplateStore::Row> m_rows;
};

// The template management of a print window: the grid of the module's templates and the
// commands on them (default, delete, copy, rename, edit, show the definition, export, import,
// the list of parameters).
class TemplatePanel : public QWidget
{
    Q_OBJECT
public:
    TemplatePanel(TemplateStore &store, const QString &parameterCaption, QWidget *parent = nullptr);

    void setModule(const QString &module);
    QString module() const { return m_module; }
    void setParameterList(const QString &text) { m_parameterList = text; }
    void reload();
    QList<TemplateStore::Row> selectedRows() const;
    // The counter of the one selected template, 0 when none or several are selected.
    int selectedCounter() const;

    QTableView *view() const { return m_view; }

Q_SIGNALS:
    // "Editovat" confirmed for this template: the window opens the editor with its race.
    void editRequested(const TemplateStore::Row &row);

private:
    void createWidgets();
    void updateButtons();
    bool askName(QString &name);

    TemplateStore &m_store;
    QString m_module;
    QString m_parameterCaption;
    QString m_parameterList;
    TemplateListModel *m_model = nullptr;
    QTableView *m_view = nullptr;
    QPushButton *m_setDefault = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_rename = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_show = nullptr;
    QPushButton *m_parameters = nullptr;
    QWidget *m_definition = nullptr;
    QPlainTextEdit *m_definitionText = nullptr;
};
