/*
 * Serves the three header rows above the lap chart as a Qt table model: column 0 holds the row
 * labels and each further column one shown kart. rebuild takes the shown karts and their valid lap
 * counts from Standings and renders every cell's text into m_shown, row by row. It resets the
 * model when the kart list changed or the look was invalidated, and otherwise emits dataChanged
 * only for cells whose text differs. data and headerData read the race tables and the grid look
 * live, so cellText must see the same m_karts and m_validLaps that the last rebuild stored.
 */
#include "display/headergridmodel.h"

#include "common/fieldtext.h"
#include "race/racedata.h"
#include "race/racestate.h"
#include "race/standings.h"

#include <QBrush>

HeaderGridModel::HeaderGridModel(const RaceData &data, const RaceState &race, QObject *parent)
    : QAbstractTableModel(parent)
    , m_data(data)
    , m_race(race)
{
}

void HeaderGridModel::rebuild()
{
    // Computes the standings for this refresh from the race data and the autostart kart, then uses
    // them as the overload below does.
    rebuild(*Standings::of(m_data, m_race.AutostartKart));
}

void HeaderGridModel::rebuild(const Standings &standings)
{
    const QList<int> karts = standings.shownKarts();
    QList<int> validLaps;
    validLaps.reserve(karts.size());
    for (int k : karts)
        validLaps.append(standings.kart(k).validLaps);
    // The lambda reads m_karts and m_validLaps, so each branch stores those before calling it. Its
    // texts come row by row, with one label cell plus one cell per kart in each row, which the
    // index arithmetic below relies on.
    const auto texts = [this] {
        QStringList t;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c <= m_karts.size(); ++c)
                t.append(cellText(r, c));
        return t;
    };
    // setGridLook clears m_built, and so does a changed name length, which forces this reset
    // branch even when the karts are the same.
    if (!m_built || karts != m_karts) {
        beginResetModel();
        m_karts = karts;
        m_validLaps = validLaps;
        m_shown = texts();
        m_built = true;
        endResetModel();
        return;
    }
    // With the same karts only the lap counts can differ, so only they are stored before the texts
    // are rendered.
    m_validLaps = validLaps;
    const QStringList shown = texts();
    const int columns = int(m_karts.size()) + 1;
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i] != m_shown[i]) {
            // The accu row's colour follows its text.
            const QModelIndex cell = index(i / columns, i % columns);
            Q_EMIT dataChanged(cell, cell);
        }
    }
    m_shown = shown;
}

int HeaderGridModel::rowCount(const QModelIndex &parent) const
{
    // Always three rows, even with no karts, because the label column remains.
    return parent.isValid() ? 0 : 3;
}

int HeaderGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1 + int(m_karts.size());
}

QString HeaderGridModel::cellText(int row, int column) const
{
    if (column == 0) {
        switch (row) {
        case Names:
            return QStringLiteral("Jezdci:");
        case Accu:
            return QStringLiteral("Accu:");
        case Laps:
            return QStringLiteral("Ujetá kola:");
        default:
            return QString();
        }
    }
    // Columns beyond the stored karts give empty text.
    if (column - 1 >= m_karts.size())
        return QString();
    const int kart = m_karts.at(column - 1);
    switch (row) {
    case Names: {
        const QString name = m_data.DriverName[kart];
        // A driver name that is empty or is just the kart's number shows nothing; for example,
        // kart 7 named "7" shows nothing.
        if (name.isEmpty() || name == QString::number(kart))
            return QString();
        return lapora::cutToLength(name, m_nameLength);
    }
    case Accu:
        // The charge is shown with a percent sign, and an empty value stays empty rather than
        // becoming a bare "%".
        return m_data.AccuText[kart].isEmpty() ? QString() : m_data.AccuText[kart] + u'%';
    case Laps:
        return QString::number(m_validLaps.at(column - 1));
    default:
        return QString();
    }
}

QColor HeaderGridModel::accuColor(const QString &accuText)
{
    // Text that is not a number converts to 0 and so falls to red; the lower bound of green (70)
    // is inclusive and that of olive (30) is exclusive.
    const int v = accuText.toInt();
    if (v >= 70)
        return QColor(0x00, 0x80, 0x00);
    if (v > 30)
        return QColor(0x80, 0x80, 0x00);
    return Qt::red;
}

QVariant HeaderGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return index.column() == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        // Only the label column gets the configured fill; kart cells keep the view's background.
        if (index.column() == 0)
            return QBrush(colorFromBgr(m_grid.col1_color));
        return {};
    case Qt::ForegroundRole:
        // Kart cells of the Accu row are coloured by their charge; every other cell uses the
        // header font's colour.
        if (index.row() == Accu && index.column() > 0)
            return QBrush(accuColor(m_data.AccuText[m_karts.at(index.column() - 1)]));
        return QBrush(m_grid.head.color);
    case Qt::FontRole:
        return m_grid.head.font;
    default:
        return {};
    }
}

QVariant HeaderGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        if (section == 0)
            return QStringLiteral("Číslo káry:");
        // Sections past the stored karts fall through and get no title text.
        if (section - 1 < m_karts.size())
            return QString::number(m_karts.at(section - 1));
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::FontRole)
        return m_grid.head.font;
    return {};
}
