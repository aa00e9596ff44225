#include "monitors/ui/htmlmonitorwindow.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

HtmlMonitorWindow::HtmlMonitorWindow(int monitor, QWidget *parent)
    : MonitorWindow(monitor, parent)
{
    setObjectName(QStringLiteral("TFhtmlmonitor%1").arg(monitor));
    setWindowTitle(caption(monitor));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_view);
    createMenu();
    connect(m_view, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { menu()->popup(m_view->mapToGlobal(pos)); });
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
    addMenuHeading();
    addWindowStateEntries();
    const int m = monitor();
    menu()->addAction(QStringLiteral("Font Hlaviček"), this, [this, m] { Q_EMIT headFontRequested(m); });
    menu()->addAction(QStringLiteral("Font údajů"), this, [this, m] { Q_EMIT valuesFontRequested(m); });
    addTitleBarAndSettingsEntries();
    addCloseEntry();
}

void HtmlMonitorWindow::open(bool titleBar, bool maximized)
{
    applyTitleBar(titleBar);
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
            const int slot = monitor() == 1 ? 0 : monitor() == 3 ? 1 : 2;
            const int x = area.left() + qMin(slot * (kNormalWidth + 16), qMax(0, area.width() - kNormalWidth));
            const int y = area.top() + qMax(0, area.height() - kNormalHeight - 60);
            move(x, y);
        }
    }
    showNormal();
    resize(kNormalWidth, kNormalHeight);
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
