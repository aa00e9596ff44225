#pragma once

#include <QWidget>

class QAction;
class QMenu;
class QWebEngineView;

// The built-in window of HTML monitor 1, 3 or 6: a browser view that shows the monitor's page
// file and loads it again whenever the program rewrites it. Its pop-up menu moves and sizes
// the window and hands the monitor's own commands (fonts, settings, refresh, close) to the
// controller through signals.
class HtmlMonitorWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kNormalWidth = 640;
    static constexpr int kNormalHeight = 480;

    explicit HtmlMonitorWindow(int monitor, QWidget *parent = nullptr);

    int monitor() const { return m_monitor; }
    static QString caption(int monitor);

    // Opens the window: title bar shown or not, maximised or at 640 × 480.
    void open(bool titleBar, bool maximized);
    // Shows the page file; the same file again is loaded anew (the program rewrote it).
    void showFile(const QString &path);
    // "Normál": normal state with a client area of 640 × 480.
    void showNormalSize();
    // "Pruh Zobrazení": hides or shows the title bar.
    void setTitleBarShown(bool shown);
    bool titleBarShown() const { return m_titleBar; }

    QWebEngineView *view() const { return m_view; }
    QMenu *menu() const { return m_menu; }
    QAction *alwaysOnTopAction() const { return m_alwaysOnTop; }
    // Closes the window because its monitor is turned off (the close box instead asks to turn
    // the monitor off).
    void closeByProgram();
    // Commands that only work when the program provides them (settings window, printing).
    void setSettingsAvailable(bool available);

Q_SIGNALS:
    void closeRequested(int monitor);
    void headFontRequested(int monitor);
    void valuesFontRequested(int monitor);
    void settingsRequested(int monitor);
    void titleBarChanged(int monitor, bool shown);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenu();
    void askToClose();

    int m_monitor;
    bool m_titleBar = true;
    bool m_closingByProgram = false;
    bool m_placed = false;
    QString m_file;
    QWebEngineView *m_view = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_alwaysOnTop = nullptr;
    QAction *m_settings = nullptr;
};
