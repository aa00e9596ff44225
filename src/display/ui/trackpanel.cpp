/*
 * Shows a combo box of tracks with five caption and value rows below it. Choosing a track emits
 * trackChosen, except while showTrackList refills the box, which the m_filling flag guards
 * against. The box's right-click menu emits settingsRequested or recordClicked. A mouse release on
 * the record value, caught by eventFilter, also emits recordClicked. showTrack and showRecord only
 * write label texts.
 */
#include "display/ui/trackpanel.h"

#include "settings/tracksettings.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>

TrackPanel::TrackPanel(QWidget *parent)
    : QGroupBox(QStringLiteral("Rychlé přepínání tratí"), parent)
{
    auto *layout = new QGridLayout(this);
    m_trackBox = new QComboBox;
    m_trackBox->setObjectName(QStringLiteral("ComboBox1"));
    m_trackBox->setMinimumWidth(200);
    // With ActionsContextMenu, the actions added to the box below form its right-click menu.
    m_trackBox->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *setTrack = new QAction(QStringLiteral("Nastavit trať"), m_trackBox);
    setTrack->setObjectName(QStringLiteral("trackBoxSetTrack"));
    connect(setTrack, &QAction::triggered, this, &TrackPanel::settingsRequested);
    m_trackBox->addAction(setTrack);
    // The record window of the chosen track (the quick switch makes it the current one).
    auto *editRecord = new QAction(QStringLiteral("Editovat rekord"), m_trackBox);
    editRecord->setObjectName(QStringLiteral("trackBoxEditRecord"));
    connect(editRecord, &QAction::triggered, this, &TrackPanel::recordClicked);
    m_trackBox->addAction(editRecord);
    // One caption and value a row under the track box: narrow enough for a 1280 pixel screen.
    layout->addWidget(m_trackBox, 0, 0, 1, 2);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(0);
    layout->setContentsMargins(6, 2, 6, 2);
    // addValue reads the grid layout set on this box above, so it must run after that layout
    // exists.
    m_lapsLabel = addValue(1, 0, QStringLiteral("Počet kol:"), "l_kola");
    m_durationLabel = addValue(2, 0, QStringLiteral("Doba tratě:"), "l_doba");
    m_coolDownLabel = addValue(3, 0, QStringLiteral("STOP Prodleva:"), "l_prodleva");
    m_recordLabel = addValue(4, 0, QStringLiteral("Rekord tratě:"), "ll_re");
    m_recordLabel->setToolTip(QStringLiteral("Rekord tratě, stiskem lze vynulovat"));
    // The panel filters the label's events so that a click on the record reaches eventFilter.
    m_recordLabel->installEventFilter(this);
    m_priceLabel = addValue(5, 0, QStringLiteral("Cena jízdy:"), "l_cena");
    // The value column takes all spare width, and the captions keep their own width.
    layout->setColumnStretch(1, 1);

    connect(m_trackBox, &QComboBox::currentTextChanged, this, [this](const QString &name) {
        // clear(), addItems() and setCurrentText() in showTrackList change the text too; the flag
        // keeps them from looking like an operator's choice.
        if (!m_filling)
            Q_EMIT trackChosen(name);
    });
}

QLabel *TrackPanel::addValue(int row, int column, const QString &caption, const char *name)
{
    auto *layout = static_cast<QGridLayout *>(this->layout());
    auto *label = new QLabel(caption);
    // The caption's minimum width is its size hint, so the layout never cuts it short.
    label->setMinimumWidth(label->sizeHint().width());
    layout->addWidget(label, row, column);
    auto *value = new QLabel;
    value->setObjectName(QLatin1String(name));
    QFont bold = value->font();
    bold.setBold(true);
    value->setFont(bold);
    value->setMinimumWidth(64);
    layout->addWidget(value, row, column + 1);
    return value;
}

void TrackPanel::showTrackList(const QStringList &tracks, const QString &current)
{
    // The flag must be set before clear(), because clearing and refilling already emit
    // currentTextChanged.
    m_filling = true;
    m_trackBox->clear();
    m_trackBox->addItems(tracks);
    m_trackBox->setCurrentText(current);
    // When current is not in the list, index is -1 and the box keeps whatever item it selected
    // while being filled.
    const int index = m_trackBox->findText(current);
    if (index >= 0)
        m_trackBox->setCurrentIndex(index);
    m_filling = false;
}

void TrackPanel::showTrack(const TrackSettings &t)
{
    m_lapsLabel->setText(QString::number(t.kola));
    m_durationLabel->setText(TrackTexts::duration(t));
    m_coolDownLabel->setText(TrackTexts::coolDown(t));
    m_recordLabel->setText(t.recordText);
    // The price is followed by one space and the currency text.
    m_priceLabel->setText(TrackTexts::plainPrice(t.ED_cena) + u' ' + t.mena);
    m_trackBox->setToolTip(TrackTexts::trackBoxHint(t));
}

void TrackPanel::showRecord(const QString &text)
{
    m_recordLabel->setText(text);
}

void TrackPanel::setLocked(bool locked)
{
    m_trackBox->setEnabled(!locked);
}

bool TrackPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A mouse release on the record label emits recordClicked and is consumed; every other event
    // goes to the base class.
    if (watched == m_recordLabel && event->type() == QEvent::MouseButtonRelease) {
        Q_EMIT recordClicked();
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}
