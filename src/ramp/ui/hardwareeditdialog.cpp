/*
 * A modal form for one device. Type, number and address are read-only labels; only the description
 * is editable. The caller reads description() after exec() returns Accepted.
 */
#include "ramp/ui/hardwareeditdialog.h"

#include "ramp/hardwareconfig.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

HardwareEditDialog::HardwareEditDialog(
    const QString &type, int number, int address, const QString &description, QWidget *parent)
    : QDialog(parent)
    , m_description(new QLineEdit(description.left(HardwareConfig::kMaxPopis), this))
{
    setWindowTitle(QStringLiteral("Nastavení HW"));
    // setMaxLength limits typing to kMaxPopis; the stored text was already shortened when the line
    // edit was created.
    m_description->setMaxLength(HardwareConfig::kMaxPopis);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Typ zařízení:"), new QLabel(type, this));
    form->addRow(QStringLiteral("Pořadové číslo:"), new QLabel(QString::number(number), this));
    form->addRow(QStringLiteral("Komunikační adresa:"), new QLabel(QString::number(address), this));
    form->addRow(QStringLiteral("Popis (poznámka):"), m_description);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The button texts are set explicitly, so they read OK and Storno whatever the locale.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString HardwareEditDialog::description() const
{
    // The limit is applied on the way out as well, so a caller never gets more than kMaxPopis
    // characters.
    return m_description->text().left(HardwareConfig::kMaxPopis);
}
