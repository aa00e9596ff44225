/*
 * Turns the PIT log into the eight-column PIT panel table, either as every logged event or as the
 * latest visit of each kart from 1 to 99. rebuild fills m_rows with finished texts through
 * buildFull or buildCurrent, which use timeText and durationText for the time columns and
 * statusText for the stored status codes. cellText and data only read those rows. The hardware
 * config gates the panel: nothing is rebuilt without a pit entry, and without a pit exit the exit
 * column shows "-". widestTexts supplies sample texts for sizing each column.
 */
#include "display/pitpanelmodel.h"

#include "common/timetext.h"
#include "race/pitlog.h"
#include "race/pittracker.h"
#include "ramp/hardwareconfig.h"

#include <QBrush>

using namespace lapora;

namespace {
const QString kInPitText = QStringLiteral("v PIT");

// Maps the stored codes "ionly" and "add" to their shown words; any other status is shown as
// stored.
QString statusText(const QString &stored)
{
    if (stored == QLatin1String("ionly"))
        return QStringLiteral("simplex");
    if (stored == QLatin1String("add"))
        return QStringLiteral("doplněno");
    return stored;
}
} // namespace

PitPanelModel::PitPanelModel(const PitLog &log, const HardwareConfig &hardware, QObject *parent)
    : QAbstractTableModel(parent)
    , m_log(log)
    , m_hardware(hardware)
{
}

void PitPanelModel::setGridLook(const GridLook &settings)
{
    // Only stores the look. Time texts already in m_rows keep their rounding until the next
    // rebuild, while colours, fonts and alignment apply whenever views next ask for data.
    m_grid = settings;
}

QString PitPanelModel::title(int column)
{
    static const char *const kTitles[GridLook::kPitColumns] = {
        "Číslo káry",
        "PIT",
        "Vjezd",
        "Výjezd",
        "Doba v PIT",
        "Status",
        "Dosud Kol",
        "Rampa",
    };
    // Out-of-range sections get an empty title.
    if (column < 0 || column >= GridLook::kPitColumns)
        return QString();
    return QString::fromUtf8(kTitles[column]);
}

QStringList PitPanelModel::widestTexts(int column) const
{
    // Digits are equally wide in the fonts of the grids; any time of day stands for all.
    const QString time = timeText(hms(23, 59, 59) + 999);
    switch (column) {
    case Kara:
    case PocetPIT:
        return { QStringLiteral("99") };
    case PITIn:
    case PITOut:
        return { time, QStringLiteral("-") };
    case DobaVPIT:
        return { time, kInPitText };
    case Status:
        // The shown forms of both status codes, plus "ok".
        return { QStringLiteral("ok"), statusText(QStringLiteral("ionly")), statusText(QStringLiteral("add")) };
    case DosudKol:
        return { QStringLiteral("2000") };
    case Rampa:
        return { QStringLiteral("4") };
    default:
        return {};
    }
}

QString PitPanelModel::timeText(qint64 value) const
{
    // The value is reduced to a time of day before formatting, with thousandths or hundredths as
    // the look chooses.
    const Ms t = timeOfDay(value);
    return m_grid.thousandths() ? TimeText::total(t) : TimeText::totalHundredths(t);
}

QString PitPanelModel::durationText(int kart, int visit) const
{
    // Two sentinel durations become text, and any other negative duration is shown as zero.
    const Ms d = m_log.pitDuration(kart, visit);
    if (d == PitLog::kNotMeasurable)
        return QStringLiteral("-");
    if (d == PitLog::kInPit)
        return kInPitText;
    return timeText(qMax<Ms>(0, d));
}

void PitPanelModel::rebuild()
{
    // In the off mode, or when the hardware has no pit entry, the rows from the last rebuild stay
    // as they are and no signal is sent.
    if (m_mode == Mode::Off || !PitTracker::hasPitEntry(m_hardware))
        return;
    beginResetModel();
    m_rows.clear();
    // Without a pit exit only entries are recorded, so exit cells show "-".
    const bool simplex = !PitTracker::hasPitExit(m_hardware);
    if (m_mode == Mode::Full)
        buildFull(simplex);
    else
        buildCurrent(simplex);
    endResetModel();
}

void PitPanelModel::buildFull(bool simplex)
{
    for (const PitEvent &e : m_log.events()) {
        // Events of kart 0 are skipped.
        if (e.kart == 0)
            continue;
        Row row;
        row[Kara] = QString::number(e.kart);
        row[PocetPIT] = QString::number(e.visitNumber);
        // A zero time leaves the cell empty.
        row[PITIn] = e.entryTime ? timeText(e.entryTime) : QString();
        if (simplex)
            row[PITOut] = QStringLiteral("-");
        else
            row[PITOut] = e.exitTime ? timeText(e.exitTime) : QString();
        row[DobaVPIT] = durationText(e.kart, e.visitNumber);
        row[Status] = statusText(e.status);
        row[DosudKol] = QString::number(e.lapsSoFar);
        row[Rampa] = QString::number(e.ramp);
        m_rows.append(row);
    }
}

void PitPanelModel::buildCurrent(bool simplex)
{
    for (int kart = 1; kart <= 99; ++kart) {
        const int visit = m_log.lastPitNumber(kart);
        // The latest visit may have an entry event, an exit event or both; a kart with neither
        // gets no row.
        const PitEvent *in = m_log.find(kart, visit, QStringLiteral("in"));
        const PitEvent *out = m_log.find(kart, visit, QStringLiteral("out"));
        if (!in && !out)
            continue;
        // Laps so far, ramp and status come from the entry event when there is one, otherwise from
        // the exit event; an "add" status is the exception to this rule.
        const PitEvent &first = in ? *in : *out;
        Row row;
        row[Kara] = QString::number(kart);
        row[PocetPIT] = QString::number(visit);
        row[PITIn] = in && in->entryTime ? timeText(in->entryTime) : QString();
        if (simplex)
            row[PITOut] = QStringLiteral("-");
        else
            row[PITOut] = out && out->exitTime ? timeText(out->exitTime) : QString();
        // An "add" status on either event of the visit wins over the status of the chosen event.
        if ((in && in->status == QLatin1String("add")) || (out && out->status == QLatin1String("add")))
            row[Status] = statusText(QStringLiteral("add"));
        else
            row[Status] = statusText(first.status);
        row[DobaVPIT] = durationText(kart, visit);
        row[DosudKol] = QString::number(first.lapsSoFar);
        row[Rampa] = QString::number(first.ramp);
        // When both events exist, a non-zero exit ramp is appended; for example, "2,3" means entry
        // ramp 2 and exit ramp 3.
        if (in && out && out->ramp != 0)
            row[Rampa] += u',' + QString::number(out->ramp);
        m_rows.append(row);
    }
}

QString PitPanelModel::cellText(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= GridLook::kPitColumns)
        return QString();
    return m_rows.at(row)[size_t(column)];
}

int PitPanelModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PitPanelModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : GridLook::kPitColumns;
}

QVariant PitPanelModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const QString text = cellText(index.row(), index.column());
    // A duration cell reading "v PIT" is drawn in white bold type on green.
    const bool inPit = index.column() == DobaVPIT && text == kInPitText;
    switch (role) {
    case Qt::DisplayRole:
        return text;
    case Qt::TextAlignmentRole:
        // Only the two time columns follow the configured alignment; every other column is left
        // aligned.
        if (index.column() == PITIn || index.column() == PITOut)
            return int(m_grid.alignment());
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (inPit)
            return QBrush(Qt::darkGreen); // the green of the console palette (#008000)
        if (index.column() == Kara)
            return QBrush(colorFromBgr(m_grid.col1_color));
        return {};
    case Qt::ForegroundRole:
        if (inPit)
            return QBrush(Qt::white);
        // Status texts starting with "do", such as "doplněno", are red.
        if (index.column() == Status && text.startsWith(QLatin1String("do")))
            return QBrush(Qt::red);
        return QBrush(m_grid.head.color);
    case Qt::FontRole: {
        QFont f = m_grid.head.font;
        if (inPit)
            f.setBold(true);
        return f;
    }
    default:
        return {};
    }
}

QVariant PitPanelModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return title(section);
    // Headers get the font but no alignment or colour.
    if (role == Qt::FontRole)
        return m_grid.head.font;
    return {};
}
