/*
 * Shows a list of audit entries in a read-only table inside a dialog that only closes. createTable
 * and fill are static, so the same table can be built and filled outside this dialog. Both must
 * get the same withRace, because fill places cells by column position and createTable decides
 * whether the race column exists.
 */
#include "print/ui/auditlogdialog.h"

#include "common/timetext.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

AuditLogDialog::AuditLogDialog(const QList<AuditEntry> &entries, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AuditLogDialog"));
    setWindowTitle(QStringLiteral("Ruční změny"));
    m_table = createTable(true, this);
    // The race column is on, because entries of different races are mixed in this list.
    fill(m_table, entries, true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Zavřít"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Poslední ruční změny závodů, TOP 10 a rekordů tratí (nejnovější nahoře): %1")
                       .arg(entries.size())));
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    resize(1000, 560);
}

QTableWidget *AuditLogDialog::createTable(bool withRace, QWidget *parent)
{
    QStringList headers { QStringLiteral("Kdy"), QStringLiteral("Změna") };
    if (withRace)
        headers.append(QStringLiteral("Závod"));
    headers << QStringLiteral("Kára") << QStringLiteral("Kolo") << QStringLiteral("Původně") << QStringLiteral("Nově");
    // The table starts with no rows; fill sets the row count.
    auto *table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(QStringLiteral("audit"));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    return table;
}

void AuditLogDialog::fill(QTableWidget *table, const QList<AuditEntry> &entries, bool withRace)
{
    // setRowCount drops surplus rows and setItem replaces cells, so fill can be run again on the
    // same table.
    table->setRowCount(int(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        const AuditEntry &e = entries.at(i);
        // The date and the time of day are joined by a space. A description, when there is one,
        // replaces the generic text of the kind.
        QStringList cells { lapora::TimeText::shortDate(e.time) + u' '
                + lapora::TimeText::longTime(lapora::timeOfDay(e.time)),
            e.description.isEmpty() ? AuditKind::text(e.kind) : e.description };
        if (withRace)
            cells.append(e.raceId);
        // A kart or lap of 0 or less leaves the cell empty: kart 0 shows "", kart 5 shows "5".
        cells << (e.kart > 0 ? QString::number(e.kart) : QString()) << (e.lap > 0 ? QString::number(e.lap) : QString())
              << e.oldValue << e.newValue;
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            // The tooltip repeats the text, so cells cut off by the column width can still be
            // read.
            item->setToolTip(cells.at(c));
            table->setItem(i, c, item);
        }
    }
    table->resizeColumnsToContents();
}
