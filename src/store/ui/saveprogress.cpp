#include "store/ui/saveprogress.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

SaveProgress::SaveProgress(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SaveProgress"));
    auto *layout = new QVBoxLayout(this);
    m_text = new QLabel;
    m_second = new QLabel;
    m_bar = new QProgressBar;
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    layout->addWidget(m_second);
    setMinimumWidth(320);
}

void SaveProgress::paintNow()
{
    // A synchronous paint of this window only; no event is delivered, so no pass or timer
    // reaches the race while it is being stored.
    repaint();
}

void SaveProgress::progressShow(const QString &caption, const QString &text)
{
    setWindowTitle(caption);
    m_text->setText(text);
    m_second->clear();
    m_bar->setValue(0);
    show();
    paintNow();
}

void SaveProgress::progressRange(int maximum)
{
    m_bar->setRange(0, maximum);
    m_bar->setValue(0);
}

void SaveProgress::progressText(const QString &secondText)
{
    m_second->setText(secondText);
    paintNow();
}

void SaveProgress::progressStep()
{
    m_bar->setValue(m_bar->value() + 1);
    // Every tenth step is enough for the gauge to move.
    if (m_bar->value() % 10 == 0)
        paintNow();
}

void SaveProgress::progressHide()
{
    hide();
}
