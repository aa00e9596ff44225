#pragma once

#include <QAbstractTableModel>

#include <vector>

// One of the main window's pass lists ("Kára", "Čas"). Rows restored from the running-race
// backup start with a space and are red; a list of ignored passes is red throughout.
class PassListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit PassListModel(bool allRed, QObject *parent = nullptr);

    void append(int kart, const QString &timeText, bool restored);
    void clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        int kart;
        QString time;
        bool restored;
    };
    bool m_allRed;
    std::vector<Row> m_rows;
};
