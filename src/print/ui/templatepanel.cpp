/*
 * Shows the print templates of one module in a table and runs the template commands on the
 * selected rows. TemplatePanel owns a TemplateListModel filled from the TemplateStore for the
 * current module. Each command that reports success through TemplateCommands is followed by
 * reload, which re-reads the store, hides the definition pane and recomputes the buttons. Selected
 * rows are read back as copies of the model rows by row index. Editing is not done here: a
 * confirmed edit only emits editRequested. The constructor loads no rows, so the list stays empty
 * until setModule is called.
 */
#include "print/ui/templatepanel.h"

#include "common/clock.h"
#include "common/prompt.h"
#include "common/timetext.h"
#include "print/templatecommands.h"

#include <QFileDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using Row = TemplateStore::Row;

TemplateListModel::TemplateListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TemplateListModel::setRows(const QList<Row> &rows)
{
    // A full reset makes the view drop its selection and re-read every row.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int TemplateListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TemplateListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TemplateListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Name:
            return r.name;
        case Description:
            return r.description;
        case Default:
            return r.isDefault ? QStringLiteral("Ano") : QStringLiteral("Ne");
        case BuiltIn:
            return r.builtIn ? QStringLiteral("Ano") : QStringLiteral("Ne");
        case Modified:
            // A modified value that tests false shows an empty cell.
            return r.modified ? lapora::TimeText::dateAndTime(r.modified) : QString();
        }
    }
    // Only the flagged cells get a colour; all other cells fall through to the view's defaults.
    if (role == Qt::ForegroundRole) {
        if (index.column() == Default && r.isDefault)
            return QColor(Qt::red);
        if (index.column() == BuiltIn && r.builtIn)
            return QColor(Qt::blue);
    }
    if (role == Qt::FontRole && index.column() == Default && r.isDefault) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

QVariant TemplateListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const heads[] = { "Název", "Popis", "Výchozí", "Vzor", "Modifikováno" };
    return QString::fromUtf8(heads[section]);
}

TemplatePanel::TemplatePanel(TemplateStore &store, const QString &parameterCaption, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_parameterCaption(parameterCaption)
{
    createWidgets();
}

void TemplatePanel::createWidgets()
{
    m_model = new TemplateListModel(this);
    m_view = new QTableView;
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->verticalHeader()->hide();
    m_view->setColumnWidth(TemplateListModel::Name, 220);
    m_view->setColumnWidth(TemplateListModel::Description, 260);
    // The selection model exists only after setModel, so this connection has to follow it; after
    // that, every selection change reruns updateButtons.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TemplatePanel::updateButtons);

    m_setDefault = new QPushButton(QStringLiteral("Nastavit jako výchozí"));
    m_delete = new QPushButton(QStringLiteral("Smazat"));
    m_copy = new QPushButton(QStringLiteral("Nová z existující"));
    m_rename = new QPushButton(QStringLiteral("Uprav Název"));
    m_edit = new QPushButton(QStringLiteral("Editovat"));
    m_show = new QPushButton(QStringLiteral("Zobraz náhled definice předlohy"));
    m_parameters = new QPushButton(QStringLiteral("Zobraz seznam parametrů"));

    connect(m_setDefault, &QPushButton::clicked, this, [this] {
        if (TemplateCommands::setDefault(m_store, selectedRows()))
            reload();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (TemplateCommands::remove(m_store, selectedRows()))
            reload();
    });
    connect(m_copy, &QPushButton::clicked, this, [this] {
        // The name callback lets the command ask for a name through this panel's dialog, and a
        // false return from askName means the dialog was cancelled.
        if (TemplateCommands::copy(
                m_store, selectedRows(), [this](QString &name) { return askName(name); }, Clock::now()))
            reload();
    });
    connect(m_rename, &QPushButton::clicked, this, [this] {
        if (TemplateCommands::rename(m_store, selectedRows(), [this](QString &name) { return askName(name); }))
            reload();
    });
    connect(m_edit, &QPushButton::clicked, this, [this] {
        // Nothing is emitted unless confirmEdit yields a row; the window then prepares the race
        // and opens the editor.
        if (const auto row = TemplateCommands::confirmEdit(selectedRows()))
            Q_EMIT editRequested(*row);
    });
    connect(m_show, &QPushButton::clicked, this, [this] {
        const QList<Row> rows = selectedRows();
        // The pane shows the text of a single selected row; with several rows selected it opens
        // empty.
        m_definitionText->setPlainText(rows.size() == 1 ? rows.first().text : QString());
        m_definition->setVisible(true);
    });
    connect(m_parameters, &QPushButton::clicked, this,
        [this] { Prompt::message(m_parameterList, m_parameterCaption, Prompt::Icon::Information); });

    m_definition = new QWidget;
    m_definitionText = new QPlainTextEdit;
    m_definitionText->setReadOnly(true);
    m_definitionText->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
    auto *exportButton = new QPushButton(QStringLiteral("Ex"));
    exportButton->setToolTip(QStringLiteral("Uloží předlohu do souboru *.pts"));
    auto *importButton = new QPushButton(QStringLiteral("Im"));
    importButton->setToolTip(QStringLiteral("Nahradí předlohu obsahem souboru *.pts"));
    connect(exportButton, &QPushButton::clicked, this, [this] {
        const auto row = TemplateCommands::single(selectedRows(), TemplateCommands::Action::Export);
        if (!row)
            return;
        // The suggested file name is exportName of the row with .pts appended, and a cancelled
        // dialog gives an empty path, so nothing is written.
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export předlohy"),
            TemplateCommands::exportName(*row) + QStringLiteral(".pts"), QStringLiteral("Lapora_Sestava (*.pts)"));
        if (!path.isEmpty())
            TemplateCommands::exportTo(*row, path);
    });
    connect(importButton, &QPushButton::clicked, this, [this] {
        const QList<Row> rows = selectedRows();
        if (!TemplateCommands::single(rows, TemplateCommands::Action::Import))
            return;
        // A built-in template skips the file dialog, but importFrom is still called with an empty
        // path so that it reports the refusal.
        if (rows.first().builtIn) {
            TemplateCommands::importFrom(m_store, rows, QString(), Clock::now()); // says why not
            return;
        }
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("Import předlohy"), QString(), QStringLiteral("Lapora_Sestava (*.pts)"));
        // The list is reloaded only when a file was chosen and the import succeeded.
        if (!path.isEmpty() && TemplateCommands::importFrom(m_store, rows, path, Clock::now()))
            reload();
    });
    auto *definitionButtons = new QHBoxLayout;
    definitionButtons->addWidget(exportButton);
    definitionButtons->addWidget(importButton);
    definitionButtons->addStretch();
    auto *definitionLayout = new QVBoxLayout(m_definition);
    definitionLayout->setContentsMargins(0, 0, 0, 0);
    definitionLayout->addWidget(m_definitionText);
    definitionLayout->addLayout(definitionButtons);
    // The definition pane stays hidden until the show button opens it, and each reload hides it
    // again.
    m_definition->setVisible(false);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : { m_setDefault, m_delete, m_copy, m_rename, m_edit, m_show, m_parameters })
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    layout->addLayout(buttons);
    layout->addWidget(m_definition);
    // With nothing selected yet, this disables every command that needs a selection.
    updateButtons();
}

void TemplatePanel::setModule(const QString &module)
{
    m_module = module;
    reload();
}

void TemplatePanel::reload()
{
    QString error;
    // A failure to create the table shows an error box, but the list is still requested.
    if (!m_store.ensureTable(&error))
        Prompt::message(QStringLiteral("Tabulku tiskových předloh nelze založit: ") + error,
            QStringLiteral("Databáze Erorr"), Prompt::Icon::Error);
    m_model->setRows(m_store.list(m_module, &error));
    // Hidden because the text it shows may belong to a row that the new list no longer has or has
    // changed.
    m_definition->setVisible(false);
    // Called directly, since the model reset can change the selection without the buttons being
    // recomputed.
    updateButtons();
}

QList<Row> TemplatePanel::selectedRows() const
{
    QList<Row> rows;
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(m_model->rows().at(index.row()));
    return rows;
}

int TemplatePanel::selectedCounter() const
{
    const QList<Row> rows = selectedRows();
    return rows.size() == 1 ? rows.first().counter : 0;
}

void TemplatePanel::updateButtons()
{
    const QList<Row> rows = selectedRows();
    // one is true for any non-empty selection, while the built-in and default checks apply only to
    // a single selected row. For example, two selected built-in rows leave delete, rename and edit
    // enabled, and TemplateCommands receives both rows.
    const bool one = !rows.isEmpty();
    const bool builtIn = rows.size() == 1 && rows.first().builtIn;
    const bool isDefault = rows.size() == 1 && rows.first().isDefault;
    // Set default is disabled only when the single selected row is already the default.
    m_setDefault->setEnabled(one && !isDefault);
    m_delete->setEnabled(one && !builtIn);
    m_copy->setEnabled(one);
    m_rename->setEnabled(one && !builtIn);
    m_edit->setEnabled(one && !builtIn);
    m_show->setEnabled(one);
}

bool TemplatePanel::askName(QString &name)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(this, QStringLiteral("Nastavení jména předlohy"),
        QStringLiteral("Název předlohy:"), QLineEdit::Normal, name, &ok);
    if (!ok)
        return false;
    // The answer is cut to 60 characters. On cancel, name is left untouched and false is returned,
    // so the command stops.
    name = answer.left(60);
    return true;
}
