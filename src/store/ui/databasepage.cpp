/*
 * Settings page that shows the archive folder, its tables and the details of the selected table.
 * refresh fills the list widget and m_sizes side by side, so a row of the list and the m_sizes
 * entry at the same index describe the same table. showTable passes that name and size to
 * DatabaseOverview::details and shows the texts it returns.
 */
#include "store/ui/databasepage.h"

#include "store/databaseoverview.h"
#include "store/racearchive.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

DatabasePage::DatabasePage(RaceArchive &archive, QWidget *parent)
    : QWidget(parent)
    , m_archive(archive)
{
    createWidgets();
    connectWidgets();
    // The signal is already connected, but refresh blocks it while it fills the list, so
    // construction does not call showTable.
    refresh();
}

void DatabasePage::createWidgets()
{
    auto *layout = new QVBoxLayout(this);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Adresář s databázemi  "), this));
    m_folder = new QLineEdit(this);
    m_folder->setReadOnly(true);
    folderRow->addWidget(m_folder, 1);
    layout->addLayout(folderRow);

    auto *body = new QHBoxLayout;
    m_tables = new QListWidget(this);
    m_tables->setObjectName(QStringLiteral("tables"));
    body->addWidget(m_tables, 1);

    auto *info = new QGroupBox(QStringLiteral("Informace o databázi"), this);
    auto *form = new QFormLayout(info);
    m_total = new QLabel(info);
    m_month = new QLabel(info);
    m_races = new QLabel(info);
    m_size = new QLabel(info);
    form->addRow(m_total);
    form->addRow(QStringLiteral("Měsíc:"), m_month);
    form->addRow(QStringLiteral("Počet závodů:"), m_races);
    form->addRow(QStringLiteral("Velikost:"), m_size);
    body->addWidget(info, 1);
    layout->addLayout(body, 1);
}

void DatabasePage::connectWidgets()
{
    connect(m_tables, &QListWidget::currentRowChanged, this, &DatabasePage::showTable);
}

void DatabasePage::refresh()
{
    m_folder->setText(m_archive.folder());
    const QList<DatabaseOverview::Table> tables = DatabaseOverview::tables(m_archive);
    // With signals blocked, clear() and addItem() do not call showTable for rows that are still
    // changing; the details are then cleared directly.
    m_tables->blockSignals(true);
    m_tables->clear();
    m_sizes.clear();
    for (const DatabaseOverview::Table &t : tables) {
        m_tables->addItem(t.name);
        m_sizes.append(t.bytes);
    }
    m_tables->blockSignals(false);
    clearDetails();
}

void DatabasePage::clearDetails()
{
    m_total->clear();
    m_month->clear();
    m_races->clear();
    m_size->clear();
}

void DatabasePage::showTable(int row)
{
    clearDetails();
    // A row of -1 arrives when the list has no current row, and it only clears the details.
    if (row < 0 || row >= m_tables->count())
        return;
    const DatabaseOverview::Details d
        = DatabaseOverview::details(m_archive, { m_tables->item(row)->text(), m_sizes.value(row, -1) });
    m_total->setText(d.total);
    m_month->setText(d.month);
    m_races->setText(d.races);
    m_size->setText(d.size);
}
