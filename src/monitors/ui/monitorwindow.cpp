#include "monitors/ui/monitorwindow.h"

#include "common/prompt.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QWidgetAction>

MonitorWindow::MonitorWindow(int monitor, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_monitor(monitor)
    , m_menu(new QMenu(this))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Esc anywhere in the window (a view inside has the focus) asks before turning off.
    auto *esc = new QAction(this);
    esc->setShortcut(QKeySequence(Qt::Key_Escape));
    esc->setShortcutContext(Qt::WindowShortcut);
    connect(esc, &QAction::triggered, this, &MonitorWindow::askToClose);
    addAction(esc);
}

void MonitorWindow::addMenuHeading()
{
    // The monitor's number, bold navy on grey.
    auto *heading = new QWidgetAction(m_menu);
    auto *label = new QLabel(QStringLiteral("MONITOR %1").arg(m_monitor));
    label->setStyleSheet(
        QStringLiteral("QLabel { background: #c0c0c0; color: navy; font-weight: bold; padding: 3px 8px; }"));
    heading->setDefaultWidget(label);
    m_menu->addAction(heading);
}

void MonitorWindow::addWindowStateEntries()
{
    m_menu->addAction(QStringLiteral("Maximalizace"), this, [this] { showMaximized(); });
    m_menu->addAction(QStringLiteral("Normál"), this, [this] { showNormalSize(); });
    m_menu->addAction(QStringLiteral("Minimalizace"), this, [this] { showMinimized(); });
    m_menu->addAction(QStringLiteral("Ukaž"), this, [this] {
        show();
        raise();
        activateWindow();
    });
    m_alwaysOnTop = m_menu->addAction(QStringLiteral("Vždy nahoře"));
    m_alwaysOnTop->setCheckable(true);
    connect(m_alwaysOnTop, &QAction::toggled, this, [this](bool on) {
        const bool visible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (visible)
            show();
    });
    m_menu->addSeparator();
}

void MonitorWindow::addTitleBarAndSettingsEntries()
{
    QMenu *bar = m_menu->addMenu(QStringLiteral("Pruh Zobrazení"));
    bar->addAction(QStringLiteral("Schovej"), this, [this] { setTitleBarShown(false); });
    bar->addAction(QStringLiteral("Zobraz"), this, [this] { setTitleBarShown(true); });
    m_menu->addSeparator();
    m_settings = m_menu->addAction(
        QStringLiteral("Nastavení monitoru"), this, [this] { Q_EMIT settingsRequested(m_monitor); });
    m_settings->setEnabled(false);
}

void MonitorWindow::addCloseEntry()
{
    m_menu->addAction(QStringLiteral("Zavři monitor"), this, [this] { Q_EMIT closeRequested(m_monitor); });
}

void MonitorWindow::setSettingsAvailable(bool available)
{
    if (m_settings)
        m_settings->setEnabled(available);
}

void MonitorWindow::applyTitleBar(bool shown)
{
    m_titleBar = shown;
    setWindowFlag(Qt::FramelessWindowHint, !shown);
}

void MonitorWindow::setTitleBarShown(bool shown)
{
    if (shown == m_titleBar)
        return;
    const bool visible = isVisible();
    const QRect client = geometry();
    applyTitleBar(shown);
    // The client area keeps its place and size; the frame grows or shrinks by the caption.
    setGeometry(client);
    if (visible)
        show();
    Q_EMIT titleBarChanged(m_monitor, shown);
}

void MonitorWindow::askToClose()
{
    const QString m = QString::number(m_monitor);
    const auto answer = Prompt::question(QStringLiteral("Opravdu chcete vypnout monitor č.") + m + QStringLiteral(".?"),
        QStringLiteral("Vypnout monitor č.") + m + QStringLiteral(" ?"), Prompt::Icon::Question,
        Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::No);
    if (answer == Prompt::Button::Yes)
        Q_EMIT closeRequested(m_monitor);
}

void MonitorWindow::closeByProgram()
{
    m_closingByProgram = true;
    close();
    m_closingByProgram = false;
}

void MonitorWindow::closeEvent(QCloseEvent *event)
{
    // The window's close box turns the monitor off like "Zavři monitor". Closes by the program
    // (the monitor is turned off, the application quits) just close.
    event->accept();
    if (!m_closingByProgram && event->spontaneous())
        Q_EMIT closeRequested(m_monitor);
}
