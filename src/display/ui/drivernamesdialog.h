#pragma once

#include <QDialog>
#include <QStringList>

class QTableWidget;

// "Názvy jezdců": the driver names of the running race, kart 1..99. Two rows may both be
// empty; two equal names are refused when the second is entered.
class DriverNamesDialog : public QDialog
{
    Q_OBJECT

public:
    // names: kart 1 first, 99 entries.
    DriverNamesDialog(const QString &trackName, const QStringList &names, QWidget *parent = nullptr);

    // Opens with the row of that kart selected (0: the first row).
    void selectKart(int kart);
    // The edited names, trimmed, kart 1 first.
    QStringList names() const;

    QTableWidget *table() const { return m_table; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void checkDuplicate(int row);

    QTableWidget *m_table = nullptr;
    bool m_singleKart = false;
    bool m_checking = false;
};
