/*
 * Builds the top strip of the main window from small factory methods, each storing the widgets it
 * makes in members that the constructor then wires to signals. The race engine's state arrives
 * through showDisplay, the track's limits and lap mode through showTrack, and the PIT choice
 * through showPitMode; these only paint labels and check buttons, and checking a button from code
 * emits no idClicked, so nothing echoes back as a choice. Operator clicks leave as signals: the
 * three race buttons directly, the two radio groups with the id of the chosen button. The wall
 * clock runs on its own from the shared second tick.
 */
#include "display/ui/clockstrip.h"

#include "monitors/ui/monitorbuttons.h"

#include "common/clock.h"
#include "common/secondtick.h"
#include "common/timetext.h"
#include "display/ui/choicegroup.h"
#include "race/racedisplay.h"
#include "settings/tracksettings.h"

#include <QButtonGroup>
#include <QDate>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace lapora;
using Color = RaceDisplay::Color;

namespace {

// Maps the race engine's named colours to fixed RGB values for the displays and the status line.
QColor colorOf(Color c)
{
    switch (c) {
    case Color::Navy:
        return QColor(0x00, 0x00, 0x80);
    case Color::Green:
        return QColor(0x00, 0x80, 0x00);
    case Color::Maroon:
        return QColor(0x80, 0x00, 0x00);
    case Color::Olive:
        return QColor(0x80, 0x80, 0x00);
    case Color::Silver:
        return QColor(0xC0, 0xC0, 0xC0);
    case Color::Lime:
        return QColor(0x00, 0xFF, 0x00);
    case Color::Red:
        return QColor(0xFF, 0x00, 0x00);
    }
    // Reached for any value the switch does not list.
    return Qt::black;
}

// Style sheets are applied only when a colour changes: the clocks tick twice a second.
void paintDisplay(QLabel *label, const QString &text, Color color)
{
    label->setText(text);
    // The colour is stored plus one, so an unset property, which reads as 0, never matches a
    // colour whose value is 0, and the first call always applies the style sheet.
    if (label->property("displayColor").toInt() == int(color) + 1)
        return;
    label->setProperty("displayColor", int(color) + 1);
    label->setStyleSheet(
        QStringLiteral("background: black; color: %1; font-weight: bold; font-size: 15px;").arg(colorOf(color).name()));
}

// The radio rows of the strip sit close to their frame.
QButtonGroup *addCompactChoices(QObject *owner, QGroupBox *box, const QStringList &choices, int columns = 0)
{
    QButtonGroup *group = addChoices(owner, box, choices, columns);
    // addChoices has just installed the box's layout, so layout() is not null here.
    box->layout()->setContentsMargins(6, 0, 6, 0);
    return group;
}

} // namespace

ClockStrip::ClockStrip(QWidget *trackPanel, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The status line with the wall clock sits above the strip of clocks and controls.
    layout->addWidget(createStatusLine());
    layout->addWidget(createInfoStrip(trackPanel));

    // The create calls above fill these button and group pointers; connecting before them would
    // connect null senders.
    connect(m_startButton, &QPushButton::clicked, this, &ClockStrip::startClicked);
    connect(m_stopButton, &QPushButton::clicked, this, &ClockStrip::stopClicked);
    connect(m_stopNoPrintButton, &QPushButton::clicked, this, &ClockStrip::stopWithoutPrintClicked);
    // idClicked carries the button's id, which addChoices set to the choice's index, so the
    // signals pass on the stored choice number directly.
    connect(m_lapMode, &QButtonGroup::idClicked, this, &ClockStrip::lapModeChosen);
    connect(m_pitMode, &QButtonGroup::idClicked, this, &ClockStrip::pitModeChosen);
}

QWidget *ClockStrip::createStatusLine()
{
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("Panel1Line"));
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_panel1 = new QLabel(QStringLiteral("Neběží žádný závod"));
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setAlignment(Qt::AlignCenter);
    // Shared by the status text and the wall clock, so both parts of the line are the same height.
    const int lineHeight = 30;
    m_panel1->setMinimumHeight(lineHeight);
    m_panel1->setAutoFillBackground(true);
    QFont f = m_panel1->font();
    f.setBold(true);
    f.setPixelSize(16);
    m_panel1->setFont(f);
    layout->addWidget(m_panel1, 1);

    m_rxClock2 = new QLabel;
    m_rxClock2->setObjectName(QStringLiteral("RxClock2"));
    m_rxClock2->setAlignment(Qt::AlignCenter);
    m_rxClock2->setFont(f);
    // Colours by palette, not by a style sheet: a widget with a style sheet repaints through the
    // style sheet machinery, and this one repaints every second.
    QPalette clockColours = m_rxClock2->palette();
    clockColours.setColor(QPalette::Window, Qt::black);
    clockColours.setColor(QPalette::WindowText, Qt::yellow);
    m_rxClock2->setPalette(clockColours);
    m_rxClock2->setAutoFillBackground(true);
    // A fixed size that fits every time of day: the text changes every second, and a label of
    // fixed size repaints without laying out the line again.
    m_rxClock2->setFixedSize(qMax(110, QFontMetrics(f).horizontalAdvance(QStringLiteral("00:00:00")) + 20), lineHeight);
    layout->addWidget(m_rxClock2);
    connect(&SecondTick::shared(), &SecondTick::tick, this, &ClockStrip::updateClock);
    // Fills the clock at once instead of leaving it empty until the first tick.
    updateClock();
    return line;
}

QWidget *ClockStrip::createInfoStrip(QWidget *trackPanel)
{
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("Panel5"));
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    strip->setPalette(pal);
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(createClocks());
    // The track panel is made by the caller; adding it to this layout reparents it into the strip
    // between the clocks and the monitor buttons.
    layout->addWidget(trackPanel);
    layout->addWidget(createMonitors());
    layout->addLayout(createRaceButtons());
    layout->addWidget(createAutostart());
    layout->addWidget(createMinLap());
    layout->addLayout(createModes());
    layout->addStretch(1);
    return strip;
}

// m_clocks is indexed by the RaceDisplay value, not by the loop counter, so showDisplay can pair
// it with the display's clocks whatever the on-screen order.
QLayout *ClockStrip::createClocks()
{
    // The four clock displays, two by two, each under its caption.
    auto *clocks = new QGridLayout;
    clocks->setHorizontalSpacing(6);
    clocks->setVerticalSpacing(0);
    const QStringList captions = { QStringLiteral("Do konce závodu"), QStringLiteral("Čas zahájení závodu "),
        QStringLiteral("Předpokládaný konec "), QStringLiteral("Trvání závodu") };
    const QStringList hints = { QStringLiteral("čas do konce závodu"), QStringLiteral("Čas zahájení závodu"),
        QStringLiteral("Čas konce závodu ( předpoklad )"), QStringLiteral("Čas od startu závodu") };
    // DisplEdit1 remaining, DisplEdit2 start, DisplEdit3 planned end, DisplEdit4 elapsed.
    const std::array<int, 4> order
        = { RaceDisplay::Remaining, RaceDisplay::Start, RaceDisplay::PlannedEnd, RaceDisplay::Elapsed };
    for (int i = 0; i < 4; ++i) {
        const int which = order[size_t(i)];
        auto *caption = new QLabel(captions[i]);
        auto *display = new QLabel(QStringLiteral("--:--:--"));
        display->setObjectName(QStringLiteral("DisplEdit") + QString::number(which + 1));
        display->setToolTip(hints[i]);
        display->setAlignment(Qt::AlignCenter);
        display->setFixedSize(112, 26);
        m_clocks[size_t(which)] = display;
        // Each clock takes two grid rows: i = 0 puts its caption at row 0, column 0 and its
        // display at row 1, column 0; i = 3 uses rows 2 and 3 in column 1.
        clocks->addWidget(caption, (i / 2) * 2, i % 2);
        clocks->addWidget(display, (i / 2) * 2 + 1, i % 2);
    }
    return clocks;
}

QWidget *ClockStrip::createMonitors()
{
    // Kept so monitorButtons() can hand the group to the window.
    m_monitorButtons = new MonitorButtons;
    return m_monitorButtons;
}

QLayout *ClockStrip::createRaceButtons()
{
    auto *buttons = new QVBoxLayout;
    m_startButton = new QPushButton(QStringLiteral("START"));
    m_startButton->setObjectName(QStringLiteral("StartButton1"));
    m_stopButton = new QPushButton(QStringLiteral("STOP"));
    m_stopButton->setObjectName(QStringLiteral("StopButton2"));
    m_stopNoPrintButton = new QPushButton(QStringLiteral("Stop bez tisku"));
    m_stopNoPrintButton->setObjectName(QStringLiteral("StopButton8"));
    // Only START and STOP get the larger bold font and minimum size; "Stop bez tisku" stays in the
    // normal style below them.
    for (QPushButton *b : { m_startButton, m_stopButton }) {
        QFont bf = b->font();
        bf.setBold(true);
        bf.setPointSize(bf.pointSize() + 3);
        b->setFont(bf);
        b->setMinimumSize(84, 34);
    }
    auto *bigButtons = new QHBoxLayout;
    bigButtons->addWidget(m_startButton);
    bigButtons->addWidget(m_stopButton);
    buttons->addLayout(bigButtons);
    buttons->addWidget(m_stopNoPrintButton);
    return buttons;
}

QWidget *ClockStrip::createAutostart()
{
    // The group and its caption are kept so showDisplay can hide either according to the race
    // state.
    m_autostartGroup = new QGroupBox(QStringLiteral("Autostart"));
    m_autostartGroup->setObjectName(QStringLiteral("GroupBox3"));
    auto *layout = new QVBoxLayout(m_autostartGroup);
    m_autostartLabel = new QLabel(QStringLiteral("Možný za:"));
    m_autostartLabel->setObjectName(QStringLiteral("L_first"));
    m_autostartDisplay = new QLabel(QStringLiteral("Ready"));
    m_autostartDisplay->setObjectName(QStringLiteral("at_disp2"));
    m_autostartDisplay->setAlignment(Qt::AlignCenter);
    m_autostartDisplay->setMinimumWidth(80);
    layout->addWidget(m_autostartLabel);
    layout->addWidget(m_autostartDisplay);
    return m_autostartGroup;
}

QWidget *ClockStrip::createMinLap()
{
    auto *minLap = new QGroupBox(QStringLiteral("Minimální čas kola"));
    auto *layout = new QVBoxLayout(minLap);
    // Text is filled by showTrack from the track's settings.
    m_minLapLabel = new QLabel;
    m_minLapLabel->setObjectName(QStringLiteral("l_minkolo"));
    // The count of passes ignored as too short, with its caption beside it.
    m_ignoredCaption = new QLabel(QStringLiteral("Ignorováno:"));
    m_ignoredCountLabel = new QLabel;
    m_ignoredCountLabel->setObjectName(QStringLiteral("l_ignorovano"));
    for (QLabel *label : { m_ignoredCaption, m_ignoredCountLabel })
        label->setToolTip(QStringLiteral("Počet ignorovaných průjezdů"));
    auto *ignored = new QHBoxLayout;
    ignored->setSpacing(4);
    ignored->addWidget(m_ignoredCaption);
    ignored->addWidget(m_ignoredCountLabel, 1);
    layout->addWidget(m_minLapLabel);
    layout->addLayout(ignored);
    return minLap;
}

QLayout *ClockStrip::createModes()
{
    // Lap display and PIT panel modes, one above the other.
    auto *modes = new QVBoxLayout;
    modes->setSpacing(0);
    auto *lapModeBox = new QGroupBox(QStringLiteral("Zobrazení kol"));
    lapModeBox->setObjectName(QStringLiteral("R_zobrazeni_kol"));
    // The group is owned by this widget rather than the box; id 0 shows every lap and id 1 the
    // last ten.
    m_lapMode = addCompactChoices(this, lapModeBox, { QStringLiteral("všechny"), QStringLiteral("10 nových") });
    modes->addWidget(lapModeBox);

    auto *pitBox = new QGroupBox(QStringLiteral("Panel PIT Stop"));
    pitBox->setObjectName(QStringLiteral("Ra_OnScreen_PIT"));
    // Two to a row: the strip fits a 1280 pixel wide screen.
    m_pitMode = addCompactChoices(
        this, pitBox, { QStringLiteral("OFF"), QStringLiteral("Plný"), QStringLiteral("Jen aktuální ") }, 2);
    modes->addWidget(pitBox);
    return modes;
}

void ClockStrip::updateClock()
{
    const DateTimeMs now = Clock::now();
    m_rxClock2->setText(TimeText::longTime(timeOfDay(now)));
    // A default QDate is null, so the first call always sets the weekday and date hint; afterwards
    // it changes only when the day does.
    const QDate today = toQDate(now);
    if (today != m_clockDate) {
        m_clockDate = today;
        m_rxClock2->setToolTip(TimeText::weekdayName(today) + u' ' + TimeText::shortDate(today));
    }
}

void ClockStrip::showDisplay(const RaceDisplay &d, int ignoredPasses)
{
    // An alarm is appended to the status text and turns the line red whatever the status colour
    // is.
    m_panel1->setText(d.alarmText.isEmpty() ? d.statusText : d.statusText + QStringLiteral("   ") + d.alarmText);
    QPalette pal = m_panel1->palette();
    pal.setColor(QPalette::Window, colorOf(d.alarmText.isEmpty() ? d.statusColor : RaceDisplay::Color::Red));
    pal.setColor(QPalette::WindowText, Qt::white);
    m_panel1->setPalette(pal);
    // d.clocks is read with the same index as m_clocks, which createClocks filled by RaceDisplay
    // value, so each text lands on the label of its own clock.
    for (size_t i = 0; i < m_clocks.size(); ++i)
        paintDisplay(m_clocks[i], d.clocks[i].text, d.clocks[i].color);
    // The enabled state also decides whether the START function key does anything, through
    // pressStart.
    m_startButton->setEnabled(d.startEnabled);
    m_autostartGroup->setVisible(d.autostartVisible);
    m_autostartLabel->setVisible(d.autostartLabelVisible);
    paintDisplay(m_autostartDisplay, d.autostartText, d.autostartColor);
    // The count is refreshed on every display update, and also by showTrack.
    m_ignoredCountLabel->setText(QString::number(ignoredPasses));
}

// Runs when the track's settings change, not on every display update.
void ClockStrip::showTrack(const TrackSettings &t, int ignoredPasses)
{
    if (t.ch_kola_limit_ignore) {
        m_minLapLabel->setText(
            QStringLiteral("ANO  ") + QString::number(t.ed_spodni_limit_kola) + QStringLiteral(" s"));
        m_ignoredCaption->show();
        m_ignoredCountLabel->show();
    } else {
        m_minLapLabel->setText(QStringLiteral("NE"));
        m_ignoredCaption->hide();
        m_ignoredCountLabel->hide();
    }
    // Set even when hidden, so the count is current if the limit is later switched on.
    m_ignoredCountLabel->setText(QString::number(ignoredPasses));
    // button() returns null for a stored value with no matching button, and then the current check
    // is left unchanged.
    if (QAbstractButton *b = m_lapMode->button(t.ra_OnScreen_show_values))
        b->setChecked(true);
}

void ClockStrip::showPitMode(int mode)
{
    // Checking from code emits no idClicked, so this does not send pitModeChosen back to the
    // caller.
    if (QAbstractButton *b = m_pitMode->button(mode))
        b->setChecked(true);
}

void ClockStrip::pressStart()
{
    // click() emits clicked, so a function key takes the same path as a mouse click, through
    // startClicked.
    if (m_startButton->isEnabled())
        m_startButton->click();
}

void ClockStrip::pressStop()
{
    // STOP and "Stop bez tisku" are clicked without checking their state.
    m_stopButton->click();
}

void ClockStrip::pressStopWithoutPrint()
{
    m_stopNoPrintButton->click();
}
