#pragma once

#include "monitors/ui/monitorwindow.h"

#include <QByteArray>

class QWebEngineView;

// The built-in window of HTML monitor 1, 3 or 6: a browser view that shows the monitor's page
// file and follows it whenever the program rewrites it. Its pop-up menu moves and sizes the
// window and hands the monitor's own commands (fonts, settings, refresh, close) to the
// controller through signals.
class HtmlMonitorWindow : public MonitorWindow
{
    Q_OBJECT

public:
    explicit HtmlMonitorWindow(int monitor, QWidget *parent = nullptr);

    static QString caption(int monitor);

    // Opens the window: title bar shown or not, maximised or at 640 × 480 (openPlaced).
    void open(bool titleBar, bool maximized);
    // Shows the page file whose text is now page: a page already shown is brought up to date in
    // place (only what changed is laid out and painted again), else the file is loaded; the same
    // text as shown changes nothing. A change the page cannot take in place loads the file anew.
    void showPage(const QString &path, const QByteArray &page);

    QWebEngineView *view() const { return m_view; }
    // Full loads of the page since the window was made (a first load, a reload, or a load
    // after a change that could not be made in place).
    int loads() const { return m_loads; }
    // Changes made in place since the window was made.
    int inPlaceUpdates() const { return m_inPlace; }

Q_SIGNALS:
    void headFontRequested(int monitor);
    void valuesFontRequested(int monitor);
    // A change of the page is shown (in place or by a load).
    void pageShown();

private:
    void createMenu();
    void load(const QString &path);
    void applyPending();

    QString m_file;
    QWebEngineView *m_view = nullptr;
    // The text the view shows (once loaded) or is loading, and a newer text that waits for
    // the load or for the update in progress.
    QByteArray m_shown;
    QByteArray m_pending;
    bool m_hasPending = false;
    bool m_loading = false;
    bool m_updating = false;
    int m_loads = 0;
    int m_inPlace = 0;
};
