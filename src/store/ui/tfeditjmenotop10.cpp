/*
 * Builds a modal dialog that edits the driver's name of one TOP 10 entry. It shows a line
 * describing the entry, a name field of at most 20 characters, and "OK" and "Storno" buttons. "OK"
 * goes through the overridden accept(), which closes the dialog only when DriverName::acceptTyped
 * takes the typed text. After exec() returns Accepted, callers read the result with name().
 */
#include "store/ui/tfeditjmenotop10.h"

#include "common/drivername.h"
#include "common/timetext.h"
#include "race/top10.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFEditJmenoTOP10::TFEditJmenoTOP10(const Top10Slot &entry, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFEditJmenoTOP10"));
    setWindowTitle(QStringLiteral("Editace jména jezdce."));
    auto *layout = new QVBoxLayout(this);
    auto *info = new QLabel(entryText(entry));
    info->setObjectName(QStringLiteral("entry"));
    layout->addWidget(info);
    auto *form = new QFormLayout;
    m_name = new QLineEdit(entry.Jmeno);
    m_name->setObjectName(QStringLiteral("ed_jmeno"));
    m_name->setMaxLength(20);
    form->addRow(QStringLiteral("Jméno jezdce:"), m_name);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Focus and a full selection let the user replace the whole old name by just typing.
    m_name->setFocus();
    m_name->selectAll();
}

QString TFEditJmenoTOP10::name() const
{
    return m_name->text();
}

void TFEditJmenoTOP10::accept()
{
    // A refused name keeps the dialog open with focus back in the field. Only the base accept()
    // ever closes it with Accepted.
    if (!lapora::DriverName::acceptTyped(m_name->text())) {
        m_name->setFocus();
        return;
    }
    QDialog::accept();
}

QString TFEditJmenoTOP10::entryText(const Top10Slot &entry)
{
    // For rank 3 and kart 12 the text starts "Pořadí:3    Kára:12    Čas:", followed by the lap
    // time as TimeText::lap formats it for display.
    return QStringLiteral("Pořadí:") + QString::number(entry.Poradi) + QStringLiteral("    Kára:")
        + QString::number(entry.Kara) + QStringLiteral("    Čas:")
        + lapora::TimeText::lap(entry.Cas, lapora::TimeText::Zeros::Display);
}
