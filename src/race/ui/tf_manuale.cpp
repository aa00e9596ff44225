/*
 * A modal dialog that corrects one lap time or adds a missed lap while the race keeps running. A
 * 500 ms timer counts down half-seconds to 20 s before the planned end. Each tick shows the
 * remaining race time, blinks the auto-close countdown and rebuilds the kart's figures, and
 * reaching zero rejects the dialog. Enter in the entry pads the text and moves the focus. confirm
 * refuses what LapEntryText refuses; otherwise it hands the text to the LapEditor, records the
 * result and accepts.
 */
#include "race/ui/tf_manuale.h"

#include "common/clock.h"
#include "common/prompt.h"
#include "common/timetext.h"
#include "race/lapentrytext.h"
#include "race/raceengine.h"
#include "race/standings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace lapora;

namespace {
// The order is the index order of m_figures that refreshFigures fills, and figure() finds a value
// by this exact caption text.
const char *const kCaptions[] = {
    "Počet odjetých kol:",
    "Čas v posledním kole:",
    "Zatím nejlepší kolo:",
    "Zatím nejhorší kolo:",
    "Průměrný čas:",
};
// Used both for the tick count and for the countdown text, so the two agree on when the dialog
// closes.
constexpr Ms kCloseMargin = 20 * kMsPerSecond;
} // namespace

TF_ManualE::TF_ManualE(LapEditor &editor, const RaceEngine &engine, Mode mode, int kart, int lap, QWidget *parent)
    : QDialog(parent)
    , m_editor(editor)
    , m_engine(engine)
    , m_mode(mode)
    , m_kart(kart)
    , m_lap(lap)
{
    setObjectName(QStringLiteral("TF_ManualE"));
    setModal(true);
    createWidgets();
    connectWidgets();

    // The count is taken once, at opening. A later change of the planned end moves the countdown
    // text but not the closing tick.
    m_ticks = autoCloseTicksFor(m_engine.state().PlannedEnd, Clock::now());
    m_timer.setObjectName(QStringLiteral("T_auto_close"));
    m_timer.setInterval(500);
    m_timer.start();

    if (m_mode == Mode::EditLap) {
        setWindowTitle(QStringLiteral("Editace času"));
        m_heading->setText(QStringLiteral("Editace času pro káru č.: %1 kolo: %2").arg(kart).arg(lap));
        // An invalid kart or lap shows the text of a 0 time instead of reading race data.
        const Ms current = RaceData::validKart(kart) && RaceData::validLap(lap) ? m_engine.data().lap(lap, kart) : 0;
        setEntryText(TimeText::lap(current));
        m_confirm->setText(QStringLiteral("&Uložit opravený čas"));
    } else {
        m_heading->setText(QStringLiteral("Vložení nového kola pro káru č.: %1").arg(kart));
        setWindowTitle(QStringLiteral("Vložení kola"));
        m_confirm->setText(QStringLiteral("&Vložit kolo s nastaveným časem"));
        proposeTime();
    }
    refreshFigures();
    m_entry->setFocus();
}

void TF_ManualE::createWidgets()
{
    auto *layout = new QVBoxLayout(this);
    m_heading = new QLabel;
    m_heading->setObjectName(QStringLiteral("heading"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    layout->addWidget(m_heading);

    auto *figures = new QGridLayout;
    // Caption and value labels are appended in step, so index i in both lists is one row.
    for (int i = 0; i < int(std::size(kCaptions)); ++i) {
        auto *caption = new QLabel(QString::fromUtf8(kCaptions[i]));
        auto *value = new QLabel;
        value->setObjectName(QStringLiteral("figure%1").arg(i));
        figures->addWidget(caption, i, 0);
        figures->addWidget(value, i, 1);
        m_figureCaptions.append(caption);
        m_figures.append(value);
    }
    layout->addLayout(figures);

    auto *entryRow = new QHBoxLayout;
    m_entry = new QLineEdit;
    m_entry->setObjectName(QStringLiteral("MaskEdit1"));
    // Minutes, seconds and milliseconds; every digit optional so that blanks show as spaces
    // and the confirm button, not the mask, decides what is complete.
    m_entry->setInputMask(QStringLiteral("00:00.000; "));
    m_entry->setText(QStringLiteral("00:00.000"));
    // The filter takes Enter before the line edit or the dialog sees it.
    m_entry->installEventFilter(this);
    m_propose = new QPushButton(QStringLiteral("Návrhni čas"));
    entryRow->addWidget(m_entry);
    entryRow->addWidget(m_propose);
    layout->addLayout(entryRow);

    m_remaining = new QLabel;
    m_remaining->setObjectName(QStringLiteral("remaining"));
    layout->addWidget(m_remaining);
    m_autoClose = new QLabel;
    m_autoClose->setObjectName(QStringLiteral("Panel2"));
    m_autoClose->setMinimumHeight(20);
    layout->addWidget(m_autoClose);

    auto *buttons = new QHBoxLayout;
    m_confirm = new QPushButton;
    m_cancel = new QPushButton(QStringLiteral("&Storno"));
    // No button is the dialog's default, so Enter presses none of them.
    for (QPushButton *b : { m_propose, m_confirm, m_cancel })
        b->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
}

void TF_ManualE::connectWidgets()
{
    connect(&m_timer, &QTimer::timeout, this, &TF_ManualE::onAutoCloseTick);
    // Esc closes like "&Storno".
    connect(this, &QDialog::finished, &m_timer, &QTimer::stop);
    connect(m_propose, &QPushButton::clicked, this, &TF_ManualE::proposeTime);
    connect(m_confirm, &QPushButton::clicked, this, &TF_ManualE::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &TF_ManualE::cancel);
}

int TF_ManualE::autoCloseTicksFor(DateTimeMs plannedEnd, DateTimeMs now)
{
    // 5 min before the planned end: left = 280 s, giving 560 ticks. 10 s after it: left = -30 s,
    // giving 60 ticks. Integer division drops part-seconds.
    const Ms left = plannedEnd - now - kCloseMargin;
    return int(2 * qAbs(left / kMsPerSecond));
}

QString TF_ManualE::entryText() const
{
    // displayText keeps the mask's blanks, so unfilled positions reach LapEntryText as spaces.
    return m_entry->displayText();
}

void TF_ManualE::setEntryText(const QString &text)
{
    m_entry->setText(text);
}

QString TF_ManualE::heading() const
{
    return m_heading->text();
}

QString TF_ManualE::figure(const QString &caption) const
{
    for (int i = 0; i < m_figureCaptions.size(); ++i)
        if (m_figureCaptions.at(i)->text() == caption)
            return m_figures.at(i)->text();
    return QString();
}

QString TF_ManualE::remainingText() const
{
    return m_remaining->text();
}

QString TF_ManualE::autoCloseText() const
{
    return m_autoClose->text();
}

void TF_ManualE::refreshFigures()
{
    if (!RaceData::validKart(m_kart))
        return;
    // Rebuilt from the current race data on each call, so the figures follow laps driven while the
    // dialog is open.
    const Standings standings(m_engine.data(), m_engine.state().AutostartKart);
    const KartStats &s = standings.kart(m_kart);
    m_figures[0]->setText(QString::number(s.validLaps));
    m_figures[1]->setText(TimeText::lap(s.lastLap));
    // A missing best lap shows as a 0 time.
    m_figures[2]->setText(TimeText::lap(s.bestLap == kMissingTime ? 0 : s.bestLap));
    m_figures[3]->setText(TimeText::lap(s.worstLap));
    m_figures[4]->setText(TimeText::lap(s.averageLap));
}

void TF_ManualE::onAutoCloseTick()
{
    if (m_ticks > 0) {
        --m_ticks;
        m_remaining->setText(QStringLiteral("Do konce běžícího závodu zbývá: ")
            + m_engine.display().clocks[RaceDisplay::Remaining].text);
        // Even ticks show the countdown and odd ones clear it, so it blinks once a second.
        if (m_ticks % 2 == 0) {
            // Worked out from the clock and clamped at 0, not taken from the tick count.
            const Ms left = qMax<Ms>(0, m_engine.state().PlannedEnd - Clock::now() - kCloseMargin);
            m_autoClose->setText(QStringLiteral("Automatické zavření okna za: ") + TimeText::longTime(left));
        } else {
            m_autoClose->clear();
        }
        refreshFigures();
    }
    // Checked after the decrement, so the dialog closes on the tick that reaches 0, or on the
    // first tick when it opened with none.
    if (m_ticks == 0) {
        m_timer.stop();
        reject();
    }
}

void TF_ManualE::proposeTime()
{
    Ms average = 0;
    if (RaceData::validKart(m_kart))
        average = Standings(m_engine.data(), m_engine.state().AutostartKart).kart(m_kart).averageLap;
    // An average of 0, meaning no lap yet, proposes one minute.
    setEntryText(TimeText::lap(average ? average : kMsPerMinute));
}

void TF_ManualE::normaliseEntry(bool backwards)
{
    const QString text = entryText();
    setEntryText(LapEntryText::normalise(text));
    // The focus stays put when the entry was blank before padding.
    if (!LapEntryText::isBlank(text))
        focusNextPrevChild(!backwards);
}

void TF_ManualE::confirm()
{
    const QString text = entryText();
    // A refused entry leaves the dialog open and the countdown running.
    if (LapEntryText::isRefused(text)) {
        Prompt::message(QStringLiteral("Editovaný čas obsahuje nepovolené mezery, nebo nuly!"),
            QStringLiteral("Neplatný údaj"), Prompt::Icon::Error);
        return;
    }
    m_timer.stop();
    UserMessage message;
    m_result = m_mode == Mode::EditLap ? m_editor.editLap(m_kart, m_lap, text, &message)
                                       : m_editor.addLap(m_kart, text, &message);
    // Only Applied counts; any other result stays readable through editResult().
    m_applied = m_result == LapEditor::Result::Applied;
    accept();
    // Shown once the correction has returned: nothing of it waits for the operator.
    message.show();
}

void TF_ManualE::cancel()
{
    m_timer.stop();
    reject();
}

bool TF_ManualE::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_entry && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            normaliseEntry(key->modifiers() & Qt::ShiftModifier);
            // Consumed, so neither the line edit nor the dialog handles this Enter as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
