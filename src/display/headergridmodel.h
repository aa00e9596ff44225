#pragma once

#include "display/gridlook.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class RaceData;
class Standings;
struct RaceState;

// The three rows above the lap chart: driver names, transponder charge and laps driven.
class HeaderGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Row { Names = 0, Accu = 1, Laps = 2 };

    HeaderGridModel(const RaceData &data, const RaceState &race, QObject *parent = nullptr);

    // A new look or name length takes effect at the next rebuild, which redraws everything.
    void setGridLook(const GridLook &settings)
    {
        m_grid = settings;
        m_built = false;
    }
    void setNameLength(int length)
    {
        m_built = length == m_nameLength && m_built;
        m_nameLength = length;
    }
    // With the same karts the views hear only of the cells whose text changed; otherwise the
    // model is reset.
    void rebuild();
    // The same from standings already computed for this refresh.
    void rebuild(const Standings &standings);

    const QList<int> &shownKarts() const { return m_karts; }
    QString cellText(int row, int column) const;
    // Green for 70 % or more, olive above 30 %, red otherwise.
    static QColor accuColor(const QString &accuText);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const RaceData &m_data;
    const RaceState &m_race;
    GridLook m_grid;
    int m_nameLength = 8;
    QList<int> m_karts;
    QList<int> m_validLaps;
    bool m_built = false;
    QStringList m_shown; // the cells' texts, row by row, as last built
};
