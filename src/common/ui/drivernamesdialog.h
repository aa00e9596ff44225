#pragma once

#include <QDialog>
#include <QStringList>

class QTableWidget;

// "Názvy jezdců": the driver names of the running race, kart 1..99. Two rows may both be
// empty; two equal names are refused when the second is entered; a name with a comma is refused
// and the kart keeps the name it had.
class DriverNamesDialog : public QDialog
{
    Q_OBJECT

public:
    // names: kart 1 first, 99 entries.
    DriverNamesDialog(const QString &trackName, const QStringList &names, QWidget *parent = nullptr);
    ~DriverNamesDialog() override;

    // Opens with the row of that kart selected (0: the first row).
    void selectKart(int kart);
    // The edited names, trimmed and safe to store (lapora::DriverName::forStoring), kart 1 first.
    QStringList names() const;

    QTableWidget *table() const { return m_table; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void checkEntered(int row);
    void checkDuplicate(int row);
    void setCellText(int row, const QString &text);

    QTableWidget *m_table = nullptr;
    QStringList m_accepted; // each row's last accepted text
    bool m_singleKart = false;
    bool m_checking = false;
};
