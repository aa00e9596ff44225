/*
 * A browser window for one HTML monitor that keeps its page file up to date. Each page gets a
 * helper script when the document is created. showPage then decides between a full load, queuing
 * the text, skipping it or updating the page in place through that helper. m_loading and
 * m_updating mark the work in progress, and a newer text waits in m_pending until that work ends.
 * applyPending runs it when a load finishes or an in-place update succeeds.
 */
#include "monitors/ui/htmlmonitorwindow.h"

#include "monitors/pageupdate.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

HtmlMonitorWindow::HtmlMonitorWindow(int monitor, QWidget *parent)
    : MonitorWindow(monitor, parent)
{
    // The object name carries the monitor number and is the key under which openPlaced and
    // storeState keep this window's place in the window-state file.
    setObjectName(QStringLiteral("TFhtmlmonitor%1").arg(monitor));
    setWindowTitle(caption(monitor));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    // A right click in the view opens the monitor's own menu rather than the view's default one.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_view);
    enableBodyDrag(m_view);
    createMenu();
    connect(m_view, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { menu()->popup(m_view->mapToGlobal(pos)); });

    // Every page of the window gets the helper that updates it in place, before its own scripts.
    QWebEngineScript helper;
    helper.setName(QStringLiteral("lapora-page-update"));
    helper.setSourceCode(PageUpdate::script());
    // The helper is injected at document creation, so it exists before the page's own scripts run.
    // Later in-place updates can call it on every newly loaded page.
    helper.setInjectionPoint(QWebEngineScript::DocumentCreation);
    helper.setWorldId(QWebEngineScript::MainWorld);
    helper.setRunsOnSubFrames(false);
    m_view->page()->scripts().insert(helper);
    connect(m_view, &QWebEngineView::loadStarted, this, [this] { m_loading = true; });
    // A finished load shows the newest file, so any text queued during the load is applied next.
    connect(m_view, &QWebEngineView::loadFinished, this, [this] {
        m_loading = false;
        Q_EMIT pageShown();
        applyPending();
    });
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

void HtmlMonitorWindow::load(const QString &path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    m_file = path;
    // The flag is set here rather than on loadStarted, so a showPage that arrives before the view
    // reports the start is still queued.
    m_loading = true;
    ++m_loads;
    // The same URL is reloaded so that the rewritten file is read again.
    if (m_view->url() == url)
        m_view->reload();
    else
        m_view->setUrl(url);
}

void HtmlMonitorWindow::showPage(const QString &path, const QByteArray &page)
{
    // A different file, or a view showing something else, needs a full load; any queued text is
    // dropped because the load reads the file as it is now.
    if (path != m_file || m_view->url() != QUrl::fromLocalFile(path)) {
        m_shown = page;
        m_hasPending = false;
        load(path);
        return;
    }
    if (m_loading || m_updating) {
        // The load reads the file as it is at some moment; the update after it makes sure the
        // newest text shows.
        m_pending = page;
        m_hasPending = true;
        return;
    }
    if (page == m_shown)
        return;
    m_updating = true;
    QPointer<HtmlMonitorWindow> self(this);
    // The callback runs later. The QPointer ends it quietly if the window was destroyed in the
    // meantime.
    m_view->page()->runJavaScript(PageUpdate::updateCall(page), [self, page](const QVariant &done) {
        if (!self)
            return;
        self->m_updating = false;
        self->m_shown = page;
        if (done.toBool()) {
            ++self->m_inPlace;
            Q_EMIT self->pageShown();
            self->applyPending();
        } else {
            self->m_hasPending = false;
            self->load(self->m_file);
        }
    });
}

void HtmlMonitorWindow::applyPending()
{
    if (!m_hasPending)
        return;
    // The flag is cleared before showPage, which may queue the text again if another update
    // begins.
    m_hasPending = false;
    showPage(m_file, m_pending);
}
