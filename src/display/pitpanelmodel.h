#pragma once

#include "display/gridlook.h"

#include <QAbstractTableModel>
#include <QList>

#include <array>

struct HardwareConfig;
class PitLog;

// The PIT panel of the main window: every PIT record of the race ("Plný") or each kart's
// latest visit ("Jen aktuální "). Rebuilt from the PIT log when asked; with "OFF" the panel is
// hidden, and without a PIT entry ramp it is left as it was.
class PitPanelModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The choices of "Panel PIT Stop", in the order of the radio group and of the stored value.
    enum class Mode { Off = 0, Full = 1, Current = 2 };
    enum Column { Kara, PocetPIT, PITIn, PITOut, DobaVPIT, Status, DosudKol, Rampa };

    PitPanelModel(const PitLog &log, const HardwareConfig &hardware, QObject *parent = nullptr);

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    void setGridLook(const GridLook &settings);
    const GridLook &gridLook() const { return m_grid; }

    bool panelVisible() const { return m_mode != Mode::Off; }
    int panelWidth() const { return m_grid.sp_panelsize; }
    int columnWidth(int column) const { return m_grid.pitColumnWidth(column); }

    // Recomputes the rows from the PIT log (only with a choice other than "OFF" and a PIT
    // entry ramp configured).
    void rebuild();

    QString cellText(int row, int column) const;
    static QString title(int column);
    // Every form of text a cell of the column can show at its widest (times with the rounding
    // in use), so that the panel can size its columns before the texts arrive.
    QStringList widestTexts(int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    using Row = std::array<QString, GridLook::kPitColumns>;

    QString timeText(qint64 value) const;
    QString durationText(int kart, int visit) const;
    void buildFull(bool simplex);
    void buildCurrent(bool simplex);

    const PitLog &m_log;
    const HardwareConfig &m_hardware;
    Mode m_mode = Mode::Full;
    GridLook m_grid;
    QList<Row> m_rows;
};
