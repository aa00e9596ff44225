#pragma once

#include "monitors/ui/monitorwindow.h"

class QWebEngineView;

// The built-in window of HTML monitor 1, 3 or 6: a browser view that shows the monitor's page
// file and loads it again whenever the program rewrites it. Its pop-up menu moves and sizes
// the window and hands the monitor's own commands (fonts, settings, refresh, close) to the
// controller through signals.
class HtmlMonitorWindow : public MonitorWindow
{
    Q_OBJECT

public:
    explicit HtmlMonitorWindow(int monitor, QWidget *parent = nullptr);

    static QString caption(int monitor);

    // Opens the window: title bar shown or not, maximised or at 640 × 480 (openPlaced).
    void open(bool titleBar, bool maximized);
    // Shows the page file; the same file again is loaded anew (the program rewrote it).
    void showFile(const QString &path);

    QWebEngineView *view() const { return m_view; }

Q_SIGNALS:
    void headFontRequested(int monitor);
    void valuesFontRequested(int monitor);

private:
    void createMenu();

    QString m_file;
    QWebEngineView *m_view = nullptr;
};
