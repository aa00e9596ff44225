#pragma once

#include <QDialog>

class QLineEdit;

// "Nastavení HW": shows a device's type, number and address and edits its description.
class HardwareEditDialog : public QDialog
{
    Q_OBJECT

public:
    HardwareEditDialog(
        const QString &type, int number, int address, const QString &description, QWidget *parent = nullptr);

    QString description() const;

private:
    QLineEdit *m_description;
};
