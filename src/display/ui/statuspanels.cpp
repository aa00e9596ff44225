/*
 * Fills the status bar with kCount sunken label panels, all but the last centred at their natural
 * size and the last left-aligned with stretch 1. The constructor starts panel 0 with a red error
 * text 55 pixels wide and hides panels 1 to 5 by giving them empty text and width 0. setPanel
 * updates a panel only where its text, visibility, width or style sheet differs from what it
 * shows.
 */
#include "display/ui/statuspanels.h"

#include <QLabel>

StatusPanels::StatusPanels(QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < kCount; ++i) {
        auto *panel = new QLabel;
        panel->setObjectName(QStringLiteral("StatusPanel") + QString::number(i + 1));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setAlignment(Qt::AlignCenter);
        m_panels[size_t(i)] = panel;
        if (i == kCount - 1) {
            panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            addWidget(panel, 1);
        } else {
            addWidget(panel);
        }
    }
    setPanel(0, QStringLiteral("FTDI error"), Qt::red, 55);
    for (int i = 1; i < kCount - 1; ++i)
        setPanel(i, QString(), Qt::black, 0);
}

void StatusPanels::setPanel(int index, const QString &text, const QColor &color, int width)
{
    // An index outside 0..kCount-1 is ignored.
    if (index < 0 || index >= kCount)
        return;
    // The link reports many times a second; a panel that shows the same is left alone (a style
    // sheet set again costs a relayout of the status bar).
    QLabel *panel = m_panels[size_t(index)];
    if (panel->text() != text)
        panel->setText(text);
    // The last panel takes only text; colour and width apply to the first six.
    if (index < kCount - 1) {
        // isVisibleTo compares against the panel's own hidden flag, whether or not the status bar
        // itself is on screen.
        if (panel->isVisibleTo(this) != (width > 0))
            panel->setVisible(width > 0);
        if (panel->minimumWidth() != width)
            panel->setMinimumWidth(width);
        const QString style = QStringLiteral("color: %1; font-weight: bold;").arg(color.name());
        if (panel->styleSheet() != style)
            panel->setStyleSheet(style);
    }
}

QString StatusPanels::panelText(int index) const
{
    // Any index outside the panels gives an empty string.
    return index >= 0 && index < kCount ? m_panels[size_t(index)]->text() : QString();
}
