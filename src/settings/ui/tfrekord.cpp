/*
 * Dialog for a track's record time, holder name and print flag. TrackRecordEditor does the work:
 * open() supplies the values shown at each show, save() takes the time as displayed, and
 * resetRecord() clears the record. An event filter catches Enter in the three fields: it completes
 * the time and moves focus instead of pressing a button. F12 ticks the print box and saves, but
 * only while the hint is enabled.
 */
#include "settings/ui/tfrekord.h"

#include "settings/trackrecordrule.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrekord::TFrekord(TrackManager &tracks, const QString &programIni, QWidget *parent)
    : QDialog(parent)
    , m_editor(tracks, programIni)
{
    setObjectName(QStringLiteral("TFrekord"));
    setWindowTitle(QStringLiteral("Nastavení rekordu tratě"));
    createWidgets();
    connectWidgets();
}

void TFrekord::createWidgets()
{
    auto *layout = new QVBoxLayout(this);
    m_heading = new QLabel;
    m_heading->setObjectName(QStringLiteral("heading"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_heading->setFont(bold);
    layout->addWidget(m_heading);

    auto *fields = new QGridLayout;
    m_time = new QLineEdit;
    m_time->setObjectName(QStringLiteral("ed_rekord"));
    // Optional digits shown as blanks: "  :  .   " until something is typed.
    m_time->setInputMask(QStringLiteral("00:00.000; "));
    m_time->setToolTip(QStringLiteral("Čas rekordu mm:ss.zzz, Enter doplní chybějící části"));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("ed_jmeno"));
    // The holder name is limited to 30 characters.
    m_name->setMaxLength(30);
    fields->addWidget(new QLabel(QStringLiteral("Rekord tratě (mm:ss.zzz):")), 0, 0);
    fields->addWidget(m_time, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Držitel rekordu:")), 1, 0);
    fields->addWidget(m_name, 1, 1);
    layout->addLayout(fields);

    m_printName = new QCheckBox(QStringLiteral("Tisknout rekordmana na reportu"));
    m_printName->setObjectName(QStringLiteral("ch_jmeno"));
    layout->addWidget(m_printName);
    m_hint = new QLabel(QStringLiteral("F12 - Rychlé povolení \nrekordmana"));
    m_hint->setObjectName(QStringLiteral("hint"));
    layout->addWidget(m_hint);

    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("Uložit a zavřít"));
    m_save->setObjectName(QStringLiteral("b_ulozit"));
    m_reset = new QPushButton(QStringLiteral("Vymazání aktuálního rekordu"));
    m_reset->setObjectName(QStringLiteral("b_vymazat"));
    for (QPushButton *b : { m_save, m_reset }) {
        // Enter belongs to the fields (it completes and moves on), never to a button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    // Only these three fields are filtered; Enter elsewhere follows QDialog's normal handling.
    for (QWidget *w :
        { static_cast<QWidget *>(m_time), static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_printName) })
        w->installEventFilter(this);
}

void TFrekord::connectWidgets()
{
    connect(m_save, &QPushButton::clicked, this, &TFrekord::saveAndClose);
    connect(m_reset, &QPushButton::clicked, this, &TFrekord::resetRecord);
}

void TFrekord::showRecord()
{
    // The values are reloaded at every show, so the dialog always reflects the current track.
    const TrackRecordEditor::Shown s = m_editor.open();
    m_heading->setText(QStringLiteral("Trať: ") + s.track);
    m_reset->setEnabled(s.resetEnabled);
    m_name->setText(s.name);
    // clear() leaves the mask showing its blanks; setText with an empty string is not used.
    if (s.timeText.isEmpty())
        m_time->clear();
    else
        m_time->setText(s.timeText);
    m_printName->setChecked(s.printName);
    m_hint->setEnabled(s.hintEnabled);
}

void TFrekord::showEvent(QShowEvent *event)
{
    // The fields are filled before the base show. Focus then goes to the time field at position 0,
    // so typing starts at the minutes.
    showRecord();
    QDialog::showEvent(event);
    m_time->setFocus();
    m_time->setCursorPosition(0);
}

void TFrekord::saveAndClose()
{
    // displayText keeps the mask's separators and blanks for the editor to parse. A false result
    // keeps the dialog open.
    if (m_editor.save(m_time->displayText(), m_name->text(), m_printName->isChecked()))
        accept();
}

void TFrekord::resetRecord()
{
    if (m_editor.resetRecord())
        Q_EMIT recordReset();
    // The dialog closes even if the reset did not happen; recordReset is emitted only on success.
    reject();
}

void TFrekord::moveOn(QWidget *from, bool back)
{
    if (from == m_time) {
        // TrackRecordRule completes the typed parts. If the result is still blank, focus stays in
        // the time field.
        m_time->setText(TrackRecordRule::completeEntry(m_time->displayText()));
        if (m_time->displayText().trimmed().isEmpty())
            return;
    }
    focusNextPrevChild(!back);
}

bool TFrekord::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift+Enter moves focus backwards. Returning true stops Enter from reaching any
            // button.
            moveOn(static_cast<QWidget *>(watched), key->modifiers() & Qt::ShiftModifier);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrekord::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F12) {
        // While the hint is disabled, F12 is swallowed and does nothing.
        if (m_hint->isEnabled()) {
            m_printName->setChecked(true);
            saveAndClose();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}
