#include "monitors/ui/htmlmonitorwindow.h"

#include <QAction>
#include <QMenu>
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
    enableBodyDrag(m_view);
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
    openPlaced(titleBar, maximized);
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
