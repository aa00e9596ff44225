/*
 * A dialog for editing the driver names of karts 1 to 99 of one track. The rows are filled from
 * the given names, and m_accepted keeps the last accepted name of each row. Each edit of the name
 * column goes through checkEntered: a refused name brings back the accepted one, and a duplicate
 * is cleared with a warning. m_checking stops the dialog's own cell changes from being checked
 * again. names() reads the table back in kart order, trimmed and in stored form.
 */
#include "common/ui/drivernamesdialog.h"

#include "common/drivername.h"
#include "common/fieldtext.h"
#include "common/prompt.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kKarts = 99;
constexpr int kMaxName = 20;

// Limits typing to 20 characters, but only when the default editor of the cell is a line edit.
class NameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setMaxLength(kMaxName);
        return editor;
    }
};

} // namespace

DriverNamesDialog::DriverNamesDialog(const QString &trackName, const QStringList &names, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DriverNamesDialog"));
    setWindowTitle(QStringLiteral("Názvy jezdců"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Název tratě: ") + trackName));

    m_table = new QTableWidget(kKarts, 2, this);
    m_table->setHorizontalHeaderLabels({ QStringLiteral("Kára"), QStringLiteral("Jezdec") });
    m_table->verticalHeader()->hide();
    m_table->setItemDelegateForColumn(1, new NameDelegate(m_table));
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (int k = 1; k <= kKarts; ++k) {
        auto *number = new QTableWidgetItem(QString::number(k));
        // Only enabled, so the kart number can be neither edited nor selected.
        number->setFlags(Qt::ItemIsEnabled);
        m_table->setItem(k - 1, 0, number);
        // Shown as the race's names text will hold it (a name from an older table may have a comma).
        const QString name = lapora::DriverName::forStoring(lapora::cutToLength(names.value(k - 1), kMaxName));
        m_table->setItem(k - 1, 1, new QTableWidgetItem(name));
        // m_accepted starts as the shown text, so a refused first edit brings back exactly what
        // was displayed.
        m_accepted.append(name);
    }
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() == 1)
            checkEntered(item->row());
    });
    layout->addWidget(m_table);

    auto *buttons = new QDialogButtonBox;
    QPushButton *save = buttons->addButton(QStringLiteral("&Uložit změny"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("saveButton"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("&Storno"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(360, 520);
}

DriverNamesDialog::~DriverNamesDialog()
{
    // An editor still open commits when the closing dialog hides; this dialog's checks are gone by then.
    disconnect(m_table, nullptr, this, nullptr);
}

void DriverNamesDialog::selectKart(int kart)
{
    // A kart of 0 or less opens the whole table; qBound keeps the row within 0..98, so kart 150
    // selects row 98.
    m_singleKart = kart > 0;
    const int row = qBound(0, kart - 1, kKarts - 1);
    m_table->setCurrentCell(row, 1);
    m_table->scrollToItem(m_table->item(row, 1));
}

void DriverNamesDialog::checkEntered(int row)
{
    // setCellText changes an item, which emits itemChanged again; this flag stops that change from
    // being checked a second time.
    if (m_checking)
        return;
    QTableWidgetItem *item = m_table->item(row, 1);
    const QString typed = item->text();
    if (!lapora::DriverName::isAcceptable(typed)) {
        // The kart keeps the name it had; the operator is told why.
        setCellText(row, m_accepted.at(row));
        lapora::DriverName::acceptTyped(typed);
        return;
    }
    // This may clear the cell, so the accepted text is read from the item afterwards and becomes
    // empty for a duplicate.
    checkDuplicate(row);
    m_accepted[row] = item->text();
}

void DriverNamesDialog::checkDuplicate(int row)
{
    // The comparison trims spaces but is case-sensitive; empty names may repeat.
    const QString name = m_table->item(row, 1)->text().trimmed();
    if (name.isEmpty())
        return;
    for (int r = 0; r < kKarts; ++r) {
        if (r == row || m_table->item(r, 1)->text().trimmed() != name)
            continue;
        // The cell just edited is cleared, and the kart that already had the name keeps it.
        setCellText(row, QString());
        Prompt::message(QStringLiteral("Nelze zadat dvě stejné jména!"), QStringLiteral("Duplicitní záznam"),
            Prompt::Icon::Warning);
        return;
    }
}

void DriverNamesDialog::setCellText(int row, const QString &text)
{
    m_checking = true;
    m_table->item(row, 1)->setText(text);
    m_checking = false;
}

QStringList DriverNamesDialog::names() const
{
    QStringList out;
    for (int r = 0; r < kKarts; ++r)
        out.append(lapora::DriverName::forStoring(m_table->item(r, 1)->text().trimmed()));
    return out;
}

void DriverNamesDialog::keyPressEvent(QKeyEvent *event)
{
    // Opened for one kart, Enter and Tab move to the next row rather than closing.
    if (m_singleKart && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // On the last row the cursor stays at kart 99.
        const int row = qMin(m_table->currentRow() + 1, kKarts - 1);
        m_table->setCurrentCell(row, 1);
        return;
    }
    QDialog::keyPressEvent(event);
}
