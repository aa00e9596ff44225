/*
 * Builds the "Externi Monitory" group: six toggle buttons, each with a small arrow button beside
 * it. Every button starts disabled and red. Clicks become toggleRequested and propertiesRequested
 * signals. setUsed enables a toggle button; setActive records the state, enables the arrow and
 * repaints the colour.
 */
#include "monitors/ui/monitorbuttons.h"

#include <QGridLayout>
#include <QPushButton>
#include <QToolButton>

MonitorButtons::MonitorButtons(QWidget *parent)
    : QGroupBox(QStringLiteral("Externi Monitory"), parent)
{
    setObjectName(QStringLiteral("ExterniMonitory"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setHorizontalSpacing(1);
    layout->setVerticalSpacing(2);
    for (int m = 1; m <= kMonitors; ++m) {
        auto *b = new QPushButton(QString::number(m));
        b->setObjectName(QStringLiteral("monitorButton%1").arg(m));
        b->setFixedWidth(26);
        b->setEnabled(false);
        b->setToolTip(QStringLiteral("Monitor %1: zapnout / vypnout").arg(m));
        connect(b, &QPushButton::clicked, this, [this, m] { Q_EMIT toggleRequested(m); });

        auto *p = new QToolButton;
        p->setObjectName(QStringLiteral("monitorProperties%1").arg(m));
        p->setArrowType(Qt::DownArrow);
        p->setFixedSize(14, 24);
        p->setEnabled(false);
        p->setToolTip(QStringLiteral("Vlastnosti monitoru %1").arg(m));
        connect(p, &QToolButton::clicked, this,
            [this, m, p] { Q_EMIT propertiesRequested(m, p->mapToGlobal(QPoint(0, p->height()))); });

        // Pairs fill two rows of three. Monitor 5 gives row (5−1)/3 = 1 and column ((5−1)%3)·2 =
        // 4%3·2 = 2, so its toggle sits at (1,2) and its arrow at (1,3).
        const int row = (m - 1) / 3;
        const int col = ((m - 1) % 3) * 2;
        layout->addWidget(b, row, col);
        layout->addWidget(p, row, col + 1);
        m_buttons[size_t(m - 1)] = b;
        m_properties[size_t(m - 1)] = p;
        paint(m);
    }
}

QPushButton *MonitorButtons::button(int monitor) const
{
    // Numbers outside 1..6 give nullptr, and setUsed, setActive and isActiveShown use this check
    // to ignore them.
    return monitor >= 1 && monitor <= kMonitors ? m_buttons[size_t(monitor - 1)] : nullptr;
}

QToolButton *MonitorButtons::propertiesButton(int monitor) const
{
    return monitor >= 1 && monitor <= kMonitors ? m_properties[size_t(monitor - 1)] : nullptr;
}

void MonitorButtons::setUsed(int monitor, bool used)
{
    if (QPushButton *b = button(monitor))
        b->setEnabled(used);
}

void MonitorButtons::setActive(int monitor, bool active)
{
    if (!button(monitor))
        return;
    m_active[size_t(monitor - 1)] = active;
    // The arrow follows the active state, not the used state.
    m_properties[size_t(monitor - 1)]->setEnabled(active);
    paint(monitor);
}

bool MonitorButtons::isActiveShown(int monitor) const
{
    return button(monitor) && m_active[size_t(monitor - 1)];
}

void MonitorButtons::paint(int monitor)
{
    const bool active = m_active[size_t(monitor - 1)];
    // Only the red style has a separate disabled look, so an unused monitor shows as faded red.
    button(monitor)->setStyleSheet(active
            ? QStringLiteral("QPushButton { background: #00c000; color: black; font-weight: bold; }")
            : QStringLiteral("QPushButton { background: #d00000; color: white; font-weight: bold; }"
                             "QPushButton:disabled { background: #c8a0a0; color: #f0f0f0; }"));
}
