#pragma once

#include "monitors/monitorsettings.h"
#include "monitors/ui/monitorwindow.h"

#include <QTimer>

class MonitorListModel;
class QTableView;
class WindowMonitors;

// The window of monitor 2, 4 or 5, meant to be dragged to a second screen: report-style lists
// without headers over the models WindowMonitors fills. Its type grows with the window (the
// sizes of the settings are those of the 640 × 480 design) and shrinks when the rows would not
// fit, so nothing is clipped. Its pop-up menu moves and sizes the window and hands the monitor's
// own commands (font, settings, printing, close) on through signals. Placement, screen and list
// font are kept in the window-state storage.
class WindowMonitorWindow : public MonitorWindow
{
    Q_OBJECT

public:
    WindowMonitorWindow(int monitor, WindowMonitors &monitors, MonitorSettings &settings, const QString &windowsIni,
        QWidget *parent = nullptr);
    ~WindowMonitorWindow() override;

    static QString caption(int monitor);
    static QString windowClass(int monitor) { return QStringLiteral("TFmonitor%1").arg(monitor); }
    // The design font of the list of monitor 2 or 4.
    static MonitorFont designListFont(int monitor);

    // Opens the window on its last screen when that still exists (else on the primary one):
    // title bar shown or not, maximised or in its stored or normal size.
    void open(bool titleBar, bool maximized);
    // "Refresh": a full redraw by switching the window state.
    void refreshState();

    // The list font of monitor 2 or 4 (applied at once and stored with the placement).
    const MonitorFont &listFont() const { return m_listFont; }
    void setListFont(const MonitorFont &font);
    // The reset of monitors 2 and 4: the stored placement is forgotten and the list takes the
    // given font.
    void forgetStoredState(const MonitorFont &font);
    // Colours, widths and sizes again from the settings (after they changed).
    void applyLook();

    QTableView *list(int i = 0) const;
    void setPrintAvailable(bool available);
    QTimer &tickTimer() { return m_tick; }

Q_SIGNALS:
    void fontRequested(int monitor);
    void printRequested();

protected:
    QString stateFontKey() const override;
    std::optional<MonitorFont> stateListFont() const override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createMenu();
    QTableView *makeView(MonitorListModel *model);
    double sizeScale() const;
    void fitMonitor2();
    // After a change of monitor 2's cells: fitted again only when the columns may need other
    // widths (see widthKey2).
    void refitMonitor2();
    // What the widths of monitor 2's columns and its rows' heights depend on: per column the
    // widest text in its font, and the fonts used. A pass that moves karts or changes their
    // times mostly keeps it.
    QString widthKey2() const;
    void fitMonitor4();
    void fitMonitor5();
    void fitHeight(QTableView *view);
    QFont qfont(const MonitorFont &font, double scale) const;

    WindowMonitors &m_monitors;
    MonitorSettings &m_settings;
    QString m_windowsIni;
    bool m_fitting = false;
    QString m_fittedKey2;
    MonitorFont m_listFont;
    QList<QTableView *> m_views;
    QAction *m_printAction = nullptr;
    QTimer m_tick;
};
