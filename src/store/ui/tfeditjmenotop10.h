#pragma once

#include <QDialog>

class QLineEdit;
struct Top10Slot;

// TFEditJmenoTOP10: the driver's name of one TOP 10 entry. Enter is OK, Esc and "Storno" cancel.
// OK with a comma in the name is refused with a message and the dialog stays open.
class TFEditJmenoTOP10 : public QDialog
{
    Q_OBJECT

public:
    explicit TFEditJmenoTOP10(const Top10Slot &entry, QWidget *parent = nullptr);

    QString name() const;
    // "Pořadí:" + rank + "    Kára:" + kart + "    Čas:" + time.
    static QString entryText(const Top10Slot &entry);

    void accept() override;

private:
    QLineEdit *m_name = nullptr;
};
