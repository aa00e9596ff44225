#include "monitors/ui/htmlmonitorwindow.h"

#include "common/prompt.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidgetAction>

HtmlMonitorWindow::HtmlMonitorWindow(int monitor, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_monitor(monitor)
{
    setObjectName(QStringLiteral("TFhtmlmonitor%1").arg(monitor));
    setWindowTitle(caption(monitor));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_view);
    createMenu();
    connect(m_view, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { m_menu->popup(m_view->mapToGlobal(pos)); });

    // Esc anywhere in the window (the browser view has the focus) asks before turning off.
    auto *esc = new QAction(this);
    esc->setShortcut(QKeySequence(Qt::Key_Escape));
    esc->setShortcutContext(Qt::WindowShortcut);
    connect(esc, &QAction::triggered, this, &HtmlMonitorWindow::askToClose);
    addAction(esc);
}

QString HtmlMonitorWindow::caption(int monitor)
{
    switch (monitor) {
    case 1:
        return QStringLiteral("Monitor 1 - Průběžné výsledky");
    case 3:
        return QStringLiteral("Monitor 3 - Výsledková tabule");
    case 6:
        return QStringLiteral("Monitor 6 - PIT Stop");
    default:
        return QStringLiteral("Monitor %1").arg(monitor);
    }
}

void HtmlMonitorWindow::createMenu()
{
    m_menu = new QMenu(this);
    // The heading line: the monitor's number, bold navy on grey.
    auto *heading = new QWidgetAction(m_menu);
    auto *label = new QLabel(QStringLiteral("MONITOR %1").arg(m_monitor));
    label->setStyleSheet(
        QStringLiteral("QLabel { background: #c0c0c0; color: navy; font-weight: bold; padding: 3px 8px; }"));
    heading->setDefaultWidget(label);
    m_menu->addAction(heading);
    m_menu->addAction(QStringLiteral("Maximalizace"), this, [this] { showMaximized(); });
    m_menu->addAction(QStringLiteral("Normál"), this, &HtmlMonitorWindow::showNormalSize);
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
    m_menu->addAction(QStringLiteral("Font Hlaviček"), this, [this] { Q_EMIT headFontRequested(m_monitor); });
    m_menu->addAction(QStringLiteral("Font údajů"), this, [this] { Q_EMIT valuesFontRequested(m_monitor); });
    QMenu *bar = m_menu->addMenu(QStringLiteral("Pruh Zobrazení"));
    bar->addAction(QStringLiteral("Schovej"), this, [this] { setTitleBarShown(false); });
    bar->addAction(QStringLiteral("Zobraz"), this, [this] { setTitleBarShown(true); });
    m_menu->addSeparator();
    m_settings = m_menu->addAction(
        QStringLiteral("Nastavení monitoru"), this, [this] { Q_EMIT settingsRequested(m_monitor); });
    m_settings->setEnabled(false);
    m_menu->addAction(QStringLiteral("Zavři monitor"), this, [this] { Q_EMIT closeRequested(m_monitor); });
}

void HtmlMonitorWindow::setSettingsAvailable(bool available)
{
    m_settings->setEnabled(available);
}

void HtmlMonitorWindow::open(bool titleBar, bool maximized)
{
    m_titleBar = titleBar;
    setWindowFlag(Qt::FramelessWindowHint, !titleBar);
    if (maximized) {
        showMaximized();
    } else {
        showNormalSize();
    }
}

void HtmlMonitorWindow::showNormalSize()
{
    if (!m_placed) {
        // First opening: the three monitors side by side in the lower part of the screen, so
        // that none hides another until the operator moves them to their screens.
        m_placed = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            const int slot = m_monitor == 1 ? 0 : m_monitor == 3 ? 1 : 2;
            const int x = area.left() + qMin(slot * (kNormalWidth + 16), qMax(0, area.width() - kNormalWidth));
            const int y = area.top() + qMax(0, area.height() - kNormalHeight - 60);
            move(x, y);
        }
    }
    showNormal();
    resize(kNormalWidth, kNormalHeight);
}

void HtmlMonitorWindow::setTitleBarShown(bool shown)
{
    if (shown == m_titleBar)
        return;
    m_titleBar = shown;
    const bool visible = isVisible();
    const QRect client = geometry();
    setWindowFlag(Qt::FramelessWindowHint, !shown);
    // The client area keeps its place and size; the frame grows or shrinks by the caption.
    setGeometry(client);
    if (visible)
        show();
    Q_EMIT titleBarChanged(m_monitor, shown);
}

void HtmlMonitorWindow::showFile(const QString &path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    if (path == m_file && m_view->url() == url) {
        m_view->reload();
        return;
    }
    m_file = path;
    m_view->setUrl(url);
}

void HtmlMonitorWindow::askToClose()
{
    const QString m = QString::number(m_monitor);
    const auto answer = Prompt::question(QStringLiteral("Opravdu chcete vypnout monitor č.") + m + QStringLiteral(".?"),
        QStringLiteral("Vypnout monitor č.") + m + QStringLiteral(" ?"), Prompt::Icon::Question,
        Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::No);
    if (answer == Prompt::Button::Yes)
        Q_EMIT closeRequested(m_monitor);
}

void HtmlMonitorWindow::closeByProgram()
{
    m_closingByProgram = true;
    close();
    m_closingByProgram = false;
}

void HtmlMonitorWindow::closeEvent(QCloseEvent *event)
{
    // The window's close box turns the monitor off like "Zavři monitor". Closes by the program
    // (the monitor is turned off, the application quits) just close.
    event->accept();
    if (!m_closingByProgram && event->spontaneous())
        Q_EMIT closeRequested(m_monitor);
}
