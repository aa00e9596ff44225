#include "store/ui/saveprogress.h"

#include "ramp/ramplink.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

SaveProgress::SaveProgress(RampLink &link, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_link(link)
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
    // Storing runs inside one handler: the window is painted by hand between the steps.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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
}

void SaveProgress::progressHide()
{
    hide();
}

void SaveProgress::setLinkWatchdogs(int ms)
{
    m_link.setLinkTimeoutInterval(ms);
}
