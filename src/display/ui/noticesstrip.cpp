/*
 * Shows a Notices collection as a coloured band with its count, the newest notice and an optional
 * list of all of them. refresh rebuilds everything visible. It runs at construction, on each
 * setNotices and on each changed signal while a collection is connected. With no collection or an
 * empty one it clears the list, unchecks the list button and hides the whole frame. The
 * acknowledge button only forwards to the collection; the band updates only when refresh runs
 * again.
 */
#include "display/ui/noticesstrip.h"

#include "common/notices.h"
#include "common/timetext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Line breaks become spaces so a notice fits one label line or list row: caption "X" with text
// "a\nb" gives the time, two spaces, then "X: a b".
QString lineOf(const Notices::Entry &n)
{
    QString text = n.text;
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return lapora::TimeText::longTime(lapora::timeOfDay(n.time)) + QStringLiteral("  ") + n.caption
        + QStringLiteral(": ") + text;
}

} // namespace

NoticesStrip::NoticesStrip(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("NoticesStrip"));
    createWidgets();
    refresh();
}

void NoticesStrip::createWidgets()
{
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);

    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("NoticesCount"));
    QFont bold = m_count->font();
    bold.setBold(true);
    // The count and the newest notice share one bold font 1.3 times the default size, e.g. 9 pt
    // becomes 11.7 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    m_count->setFont(bold);
    m_latest = new QLabel;
    m_latest->setObjectName(QStringLiteral("NoticesLatest"));
    m_latest->setFont(bold);
    m_latest->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Ignored width keeps a long notice from widening the strip; its text is cut at the space left
    // by the buttons, and the tooltip holds it whole.
    m_latest->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_showAll = new QPushButton(QStringLiteral("Všechna upozornění"));
    m_showAll->setCheckable(true);
    m_acknowledge = new QPushButton(QStringLiteral("Potvrdit"));
    m_acknowledge->setObjectName(QStringLiteral("NoticesAcknowledge"));
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("NoticesList"));
    m_list->setMaximumHeight(150);
    m_list->hide();

    auto *row = new QHBoxLayout;
    row->setContentsMargins(6, 3, 6, 3);
    // The count and the newest notice's time must not read as one number.
    row->setSpacing(16);
    row->addWidget(m_count);
    row->addWidget(m_latest, 1);
    row->addWidget(m_showAll);
    row->addWidget(m_acknowledge);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(row);
    layout->addWidget(m_list);

    // The checkable button shows and hides the list directly, with no refresh.
    connect(m_showAll, &QPushButton::toggled, m_list, &QWidget::setVisible);
    connect(m_acknowledge, &QPushButton::clicked, this, [this] {
        if (m_notices)
            m_notices->acknowledge();
    });
}

void NoticesStrip::setNotices(Notices *notices)
{
    // Drops every connection from the old collection to this strip, so a replaced collection no
    // longer triggers refresh.
    if (m_notices)
        disconnect(m_notices, nullptr, this, nullptr);
    m_notices = notices;
    if (m_notices)
        connect(m_notices, &Notices::changed, this, &NoticesStrip::refresh);
    refresh();
}

QString NoticesStrip::headline() const
{
    // Count and newest notice joined by one space, as the band shows them.
    return m_count->text() + QLatin1Char(' ') + m_latest->text();
}

QStringList NoticesStrip::listedLines() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out.append(m_list->item(i)->text());
    return out;
}

void NoticesStrip::refresh()
{
    if (!m_notices || m_notices->isEmpty()) {
        m_list->clear();
        // Unchecking also hides the list through the toggled connection, so a band that reappears
        // starts collapsed.
        m_showAll->setChecked(false);
        hide();
        return;
    }
    const QList<Notices::Entry> &entries = m_notices->entries();
    // Red with white text when the highest severity is Error, otherwise amber with black text.
    const bool error = m_notices->highest() == Notices::Severity::Error;
    QPalette p = palette();
    p.setColor(QPalette::Window, error ? QColor(0xc0, 0x00, 0x00) : QColor(0xff, 0xbf, 0x00));
    p.setColor(QPalette::WindowText, error ? Qt::white : Qt::black);
    setPalette(p);
    m_count->setText(QStringLiteral("Upozornění: %1").arg(entries.size()));
    m_latest->setText(lineOf(entries.last()));
    // The tooltip keeps the raw text, line breaks included.
    m_latest->setToolTip(entries.last().text);
    m_list->clear();
    // Newest first, as the band shows the newest.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        m_list->addItem(lineOf(*it));
    show();
}
