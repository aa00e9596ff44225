#pragma once

#include "print/racehistory.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>

class QDateEdit;
class QTableView;

// The races of one day as the print windows list them: "Číslo", "Interní číslo", "Uloženo".
class RaceListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class Columns { PrintWindow, History };
    explicit RaceListModel(Columns columns, QObject *parent = nullptr);
    void setRows(const QList<RaceHistory::RaceRow> &rows);
    const QList<RaceHistory::RaceRow> &rows() const { return m_rows; }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Columns m_columns;
    QList<RaceHistory::RaceRow> m_rows;
};

// A date picker and the races of that date.
class RaceDayList : public QWidget
{
    Q_OBJECT
public:
    using Loader = std::function<QList<RaceHistory::RaceRow>(const QDate &)>;
    explicit RaceDayList(Loader loader, QWidget *parent = nullptr);

    void reload();
    void setDate(const QDate &date);
    QDate date() const;
    QStringList selectedRaceIds() const;
    // The one selected race; otherwise the print refusals ("Můžete označit maximálně jeden
    // závod pro tisk!", "Není vybrán žádný závod pro tisk !") and an empty text.
    QString selectedForPrint() const;
    QTableView *view() const { return m_view; }
    const QList<RaceHistory::RaceRow> &rows() const { return m_model->rows(); }

Q_SIGNALS:
    void raceActivated(const QString &raceId);

private:
    Loader m_loader;
    QDateEdit *m_date = nullptr;
    QTableView *m_view = nullptr;
    RaceListModel *m_model = nullptr;
};
