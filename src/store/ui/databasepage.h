#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class RaceArchive;

// The page "Databáze " of the settings window: the tables of the database folder; a click on a
// table shows the size of the whole database and, for a month race table, its month, number of
// races and size.
class DatabasePage : public QWidget
{
    Q_OBJECT

public:
    explicit DatabasePage(RaceArchive &archive, QWidget *parent = nullptr);

    // Lists the tables again (the page is shown, a race was stored).
    void refresh();
    // What a click on the table of that row shows.
    void showTable(int row);

private:
    void createWidgets();
    void connectWidgets();
    void clearDetails();

    RaceArchive &m_archive;
    QLineEdit *m_folder = nullptr;
    QListWidget *m_tables = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_month = nullptr;
    QLabel *m_races = nullptr;
    QLabel *m_size = nullptr;
    QList<qint64> m_sizes;
};
