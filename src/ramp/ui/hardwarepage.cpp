/*
 * Shows the ramps and the relay board in two grids over m_edit, a working copy of the link's
 * hardware. It edits that copy through HardwareRoles toggles and HardwareEditDialog, and nothing
 * reaches the link until apply() hands the copy over and saves what the link then holds. The spin
 * boxes and the adapter description are handled differently: each change emits
 * programSettingsEdited with a modified copy of the settings. m_updating keeps reload() from
 * echoing its own filling back as edits. Clicks, the Space key and the edit links all end in
 * fillGrids, which rebuilds every item.
 */
#include "ramp/ui/hardwarepage.h"

#include "common/prompt.h"
#include "ramp/hardwareconfig.h"
#include "ramp/hardwareroles.h"
#include "ramp/linkstate.h"
#include "ramp/ramplink.h"
#include "ramp/ui/hardwareeditdialog.h"
#include "settings/programsettings.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Text of the last grid column; a click there opens the description dialog instead of toggling.
const QString kEdit = QStringLiteral("editovat");

// Without ItemIsUserCheckable the user cannot tick the box directly. A click changes m_edit
// through HardwareRoles, and fillGrids then redraws the state.
QTableWidgetItem *boolItem(bool value)
{
    auto *item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(value ? Qt::Checked : Qt::Unchecked);
    return item;
}

QTableWidgetItem *textItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Drawn blue and underlined so the edit column looks like a link; the grid's cellClicked handles
// the click.
QTableWidgetItem *linkItem()
{
    QTableWidgetItem *item = textItem(kEdit);
    QFont font = item->font();
    font.setUnderline(true);
    item->setFont(font);
    item->setForeground(QColor(0, 0, 0xFF));
    return item;
}

// NoEditTriggers keeps every cell read-only, and AdjustToContents lets the grid grow with its rows
// and columns.
QTableWidget *makeGrid(const QStringList &headers, int rows, QWidget *parent)
{
    auto *grid = new QTableWidget(rows, int(headers.size()), parent);
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->setVisible(false);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    return grid;
}

// Maps a ramp grid column to its role. Adresa, Popis, the edit column or any other index sets ok
// to false, and the Aktivni returned in that case is not used.
HardwareRoles::RampColumn rampColumn(int column, bool *ok)
{
    *ok = true;
    switch (column) {
    case HardwarePage::RampAktivni:
        return HardwareRoles::RampColumn::Aktivni;
    case HardwarePage::RampStart:
        return HardwareRoles::RampColumn::ProStart;
    case HardwarePage::RampData:
        return HardwareRoles::RampColumn::ProData;
    case HardwarePage::RampPitIn:
        return HardwareRoles::RampColumn::ProPITin;
    case HardwarePage::RampPitOut:
        return HardwareRoles::RampColumn::ProPITout;
    default:
        *ok = false;
        return HardwareRoles::RampColumn::Aktivni;
    }
}

} // namespace

HardwarePage::HardwarePage(RampLink &link, const ProgramSettings &settings, const QString &hwIniPath, QWidget *parent)
    : QWidget(parent)
    , m_link(link)
    , m_settings(settings)
    , m_hwIniPath(hwIniPath)
{
    // The order matters: the connections need the widgets, and reload() fills the widgets with
    // m_updating set so the initial values are not emitted as edits.
    createWidgets();
    connectWidgets();
    reload();
}

void HardwarePage::createWidgets()
{
    auto *layout = new QVBoxLayout(this);

    auto *ramps = new QGroupBox(QStringLiteral("Snímací rampy"), this);
    auto *rampsLayout = new QVBoxLayout(ramps);
    m_rampGrid = makeGrid(
        { QStringLiteral("Aktivní"), QStringLiteral("Adresa"), QStringLiteral("Popis"), QStringLiteral("Start závodu"),
            QStringLiteral("Měření kola"), QStringLiteral("PIT vjezd"), QStringLiteral("PIT výjezd"), QString() },
        HardwareConfig::kRamps, ramps);
    // Catches Space on the ramp grid; see eventFilter.
    m_rampGrid->installEventFilter(this);
    rampsLayout->addWidget(m_rampGrid);
    rampsLayout->addWidget(
        new QLabel(QStringLiteral("Poznámka: V jednom okamžiku mohou být aktivní maximálně 2 rampy."), ramps));
    layout->addWidget(ramps);

    auto *relay = new QGroupBox(QStringLiteral("Deska relé"), this);
    auto *relayLayout = new QVBoxLayout(relay);
    m_relayGrid = makeGrid(
        { QStringLiteral("Aktivní"), QStringLiteral("Adresa"), QStringLiteral("Popis"), QStringLiteral("Semafor"),
            QStringLiteral("Maják"), QStringLiteral("Dálkový Start/Stop"), QString() },
        1, relay);
    relayLayout->addWidget(m_relayGrid);
    m_beaconRow = new QWidget(relay);
    auto *beaconLayout = new QHBoxLayout(m_beaconRow);
    beaconLayout->setContentsMargins(0, 0, 0, 0);
    m_beaconTime = new QSpinBox(m_beaconRow);
    m_beaconTime->setObjectName(QStringLiteral("ED_MajakTime"));
    // The beacon time is in seconds, from 1 to 600; the spin box clamps any value outside this
    // range.
    m_beaconTime->setRange(1, 600);
    m_beaconHelp = new QPushButton(QStringLiteral("?"), m_beaconRow);
    m_beaconHelp->setFixedWidth(28);
    beaconLayout->addWidget(new QLabel(QStringLiteral("Maják zapnout po dobu:"), m_beaconRow));
    beaconLayout->addWidget(m_beaconTime);
    beaconLayout->addWidget(new QLabel(QStringLiteral("s"), m_beaconRow));
    beaconLayout->addWidget(m_beaconHelp);
    beaconLayout->addStretch();
    relayLayout->addWidget(m_beaconRow);
    layout->addWidget(relay);

    auto *comm = new QGroupBox(QStringLiteral("KOMUNIKACE"), this);
    auto *commLayout = new QHBoxLayout(comm);
    m_ftdiDescription = new QLineEdit(comm);
    m_ftdiDescription->setObjectName(QStringLiteral("ed_FTDI_popis"));
    m_detect = new QPushButton(QStringLiteral("Detekovat"), comm);
    // The stable name the package's udev rule gives a USB serial adapter, whichever ttyUSB it gets.
    m_stableDevice = new QPushButton(QString::fromLatin1(kStableDevicePath), comm);
    m_stableDevice->setObjectName(QStringLiteral("bt_stable_device"));
    m_stableDevice->setToolTip(
        QStringLiteral("Stálý název USB převodníku (FTDI, CH340, CP210x, PL2303), který vytváří pravidlo udev "
                       "nainstalovaného balíčku Lapora. Platí pro jediný připojený převodník."));
    commLayout->addWidget(new QLabel(QStringLiteral("FTDI popis:"), comm));
    commLayout->addWidget(m_ftdiDescription, 1);
    commLayout->addWidget(m_detect);
    commLayout->addWidget(m_stableDevice);
    layout->addWidget(comm);

    auto *timing = new QGroupBox(QStringLiteral("Časování vysílání dat do ramp"), this);
    auto *timingLayout = new QGridLayout(timing);
    m_txInterval = new QSpinBox(timing);
    m_txInterval->setObjectName(QStringLiteral("TX_interval"));
    // The TX interval is in milliseconds, from 20 to 1000; the Max RX interval below ranges from
    // 500 to 1000.
    m_txInterval->setRange(20, 1000);
    m_maxRxInterval = new QSpinBox(timing);
    m_maxRxInterval->setObjectName(QStringLiteral("Max_RX_interval"));
    m_maxRxInterval->setRange(500, 1000);
    timingLayout->addWidget(new QLabel(QStringLiteral("Interval TX: "), timing), 0, 0);
    timingLayout->addWidget(m_txInterval, 0, 1);
    timingLayout->addWidget(new QLabel(QStringLiteral("ms ( default 50 )"), timing), 0, 2);
    timingLayout->addWidget(new QLabel(QStringLiteral("Max RX Interval:"), timing), 1, 0);
    timingLayout->addWidget(m_maxRxInterval, 1, 1);
    timingLayout->addWidget(new QLabel(QStringLiteral("ms ( default 500 )"), timing), 1, 2);
    timingLayout->setColumnStretch(3, 1);
    layout->addWidget(timing);
    layout->addStretch();
}

void HardwarePage::connectWidgets()
{
    connect(m_rampGrid, &QTableWidget::cellClicked, this, &HardwarePage::clickRampCell);
    connect(m_relayGrid, &QTableWidget::cellClicked, this, [this](int, int column) { clickRelayCell(column); });
    connect(m_beaconTime, &QSpinBox::valueChanged, this,
        [this](int value) { editSetting(&ProgramSettings::ED_MajakTime, value); });
    connect(m_beaconHelp, &QPushButton::clicked, this, [] {
        Prompt::message(
            QStringLiteral("Skutečná doba, po kterou poběží maják bude záležet na nastavené dojezdové době. V případě, "
                           "že nastavíte maják na dobu kratší než je nastavená doba dojezdu u zvolené traťi, prodlouží "
                           "se automaticky délka majáku až do úplného ukončení závodu."),
            QStringLiteral("Informace"), Prompt::Icon::Information);
    });
    // Emitted on every keystroke, and also when Detekovat or the stable device button sets the
    // text.
    connect(m_ftdiDescription, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_updating)
            return;
        ProgramSettings changed = m_settings;
        changed.ed_FTDI_popis = text;
        Q_EMIT programSettingsEdited(changed);
    });
    connect(m_detect, &QPushButton::clicked, this, [this] {
        QString description;
        UserMessage refusal;
        if (m_link.detectAdapter(&description, &refusal))
            m_ftdiDescription->setText(description);
        // Shown whether or not detection succeeded; what appears depends on what detectAdapter put
        // into refusal.
        refusal.show();
    });
    connect(m_stableDevice, &QPushButton::clicked, this,
        [this] { m_ftdiDescription->setText(QString::fromLatin1(kStableDevicePath)); });
    connect(m_txInterval, &QSpinBox::valueChanged, this,
        [this](int value) { editSetting(&ProgramSettings::TX_interval, value); });
    connect(m_maxRxInterval, &QSpinBox::valueChanged, this,
        [this](int value) { editSetting(&ProgramSettings::Max_RX_interval, value); });
}

// A pointer to member lets the three spin boxes share one path. For example, setting TX_interval
// to 60 emits a copy of m_settings with TX_interval 60 and every other field unchanged.
void HardwarePage::editSetting(int ProgramSettings::*member, int value)
{
    if (m_updating)
        return;
    ProgramSettings changed = m_settings;
    changed.*member = value;
    Q_EMIT programSettingsEdited(changed);
}

void HardwarePage::reload()
{
    // Replaces the working copy, so toggles and descriptions not yet applied are dropped.
    m_edit = m_link.hardware();
    fillGrids();
    // The setters below fire valueChanged and textChanged; while m_updating is set, the handlers
    // return without emitting.
    m_updating = true;
    m_beaconTime->setValue(m_settings.ED_MajakTime);
    m_ftdiDescription->setText(m_settings.ed_FTDI_popis);
    m_txInterval->setValue(m_settings.TX_interval);
    m_maxRxInterval->setValue(m_settings.Max_RX_interval);
    m_updating = false;
}

// Returns whether the hardware file was written; the link is updated either way.
bool HardwarePage::apply()
{
    // The link takes the copy first; the file then receives the link's hardware, not m_edit.
    m_link.applyHardware(m_edit);
    // A failed write is shown: the file and the reason.
    const bool saved = saveHardwareConfig(m_link.hardware(), m_hwIniPath).report();
    // Reloads from the link so the grids show what the link took rather than what was edited.
    m_edit = m_link.hardware();
    fillGrids();
    return saved;
}

// Rebuilds every item from m_edit; the table takes ownership of each new item.
void HardwarePage::fillGrids()
{
    for (int row = 0; row < HardwareConfig::kRamps; ++row) {
        const TRampaHW &r = m_edit.Rampa[row];
        m_rampGrid->setItem(row, RampAktivni, boolItem(r.Aktivni));
        m_rampGrid->setItem(row, RampAdresa, textItem(QString::number(r.Adresa)));
        m_rampGrid->setItem(row, RampPopis, textItem(r.Popis));
        m_rampGrid->setItem(row, RampStart, boolItem(r.ProStart));
        m_rampGrid->setItem(row, RampData, boolItem(r.ProData));
        m_rampGrid->setItem(row, RampPitIn, boolItem(r.ProPITin));
        m_rampGrid->setItem(row, RampPitOut, boolItem(r.ProPITout));
        m_rampGrid->setItem(row, RampEdit, linkItem());
    }
    const TReleHW &rele = m_edit.Rele;
    m_relayGrid->setItem(0, RelayAktivni, boolItem(rele.Aktivni));
    m_relayGrid->setItem(0, RelayAdresa, textItem(QString::number(rele.Adresa)));
    m_relayGrid->setItem(0, RelayPopis, textItem(rele.Popis));
    m_relayGrid->setItem(0, RelaySemafor, boolItem(rele.ProSemafor));
    m_relayGrid->setItem(0, RelayMajak, boolItem(rele.ProMajak));
    m_relayGrid->setItem(0, RelayDalkove, boolItem(rele.DalkovePokyny));
    m_relayGrid->setItem(0, RelayEdit, linkItem());
    // The beacon time is offered only while the relay board has ProMajak set.
    m_beaconRow->setVisible(rele.ProMajak);
}

// Uses isHidden rather than isVisible, so the result reflects fillGrids' choice even while the
// page itself is not on screen.
bool HardwarePage::beaconTimeShown() const
{
    return !m_beaconRow->isHidden();
}

void HardwarePage::clickRampCell(int row, int column)
{
    // While a race runs, the ramp roles are locked: the warning is shown, and neither the edit
    // link nor a toggle is acted on.
    if (m_link.linkState().RaceFlag) {
        Prompt::message(QString::fromUtf8(HardwareRoles::raceRunningRefusal()),
            QString::fromUtf8(HardwareRoles::raceRunningRefusalCaption()), Prompt::Icon::Warning);
        return;
    }
    if (column == RampEdit) {
        editRamp(row);
        return;
    }
    toggleRampCell(row, column);
}

// Space on the grid arrives here through eventFilter, with the current cell.
void HardwarePage::spaceOnRampCell(int row, int column)
{
    toggleRampCell(row, column);
}

void HardwarePage::toggleRampCell(int row, int column)
{
    bool ok = false;
    const HardwareRoles::RampColumn col = rampColumn(column, &ok);
    // A column without a role, or row -1 when no cell is current, changes nothing.
    if (!ok || row < 0 || row >= HardwareConfig::kRamps)
        return;
    HardwareRoles::toggleRamp(m_edit, row, col);
    fillGrids();
    // fillGrids replaced the items, so the current cell is set again to keep the keyboard position
    // for the next Space.
    m_rampGrid->setCurrentCell(row, column);
}

// The relay grid has a single row, so only the column matters; the Adresa and Popis columns do
// nothing.
void HardwarePage::clickRelayCell(int column)
{
    using C = HardwareRoles::RelayColumn;
    switch (column) {
    case RelayAktivni:
        HardwareRoles::toggleRelay(m_edit, C::Aktivni);
        break;
    case RelaySemafor:
        HardwareRoles::toggleRelay(m_edit, C::ProSemafor);
        break;
    case RelayMajak:
        HardwareRoles::toggleRelay(m_edit, C::ProMajak);
        break;
    case RelayDalkove:
        HardwareRoles::toggleRelay(m_edit, C::DalkovePokyny);
        break;
    // Returns without redrawing, because editRelay redraws itself when its dialog is accepted.
    case RelayEdit:
        editRelay();
        return;
    default:
        return;
    }
    fillGrids();
}

// row comes from a click on the ramp grid, so it lies within its kRamps rows.
void HardwarePage::editRamp(int row)
{
    TRampaHW &r = m_edit.Rampa[row];
    HardwareEditDialog dialog(QStringLiteral("Rampa"), r.PoradoveCislo, r.Adresa, r.Popis, this);
    // Only OK writes the description; Storno leaves m_edit as it was.
    if (dialog.exec() == QDialog::Accepted) {
        r.Popis = dialog.description();
        fillGrids();
    }
}

void HardwarePage::editRelay()
{
    TReleHW &rele = m_edit.Rele;
    HardwareEditDialog dialog(QStringLiteral("Relé"), rele.PoradoveCislo, rele.Adresa, rele.Popis, this);
    if (dialog.exec() == QDialog::Accepted) {
        rele.Popis = dialog.description();
        fillGrids();
    }
}

// Returning true consumes Space so the table does not handle it as well; every other event goes to
// the base class.
bool HardwarePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rampGrid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        spaceOnRampCell(m_rampGrid->currentRow(), m_rampGrid->currentColumn());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
