/*
 * Connects the main window's monitor buttons to window monitors 2, 4 and 5. A toggle or properties
 * request from a button turns the monitor on or off or pops up its window's menu, and
 * WindowMonitors' activeChanged is mirrored back onto the buttons. Windows are created on first
 * use by window(), kept in a three-slot array addressed through index(), and wired to turnOff,
 * chooseListFont and the optional settings and print handlers. turnOn marks the monitor active,
 * opens the window and then fills its list. Start-up and applyUsedMonitors hand HTML monitors to
 * HtmlMonitorsUi and keep the rest here.
 */
#include "monitors/ui/windowmonitorsui.h"

#include "monitors/htmlmonitors.h"
#include "monitors/monitorsettings.h"
#include "monitors/ui/htmlmonitorsui.h"
#include "monitors/ui/monitorbuttons.h"
#include "monitors/ui/windowmonitorwindow.h"
#include "monitors/windowmonitors.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QMenu>

#include <cmath>

namespace {

// The list fonts of monitors 2 and 4 are sized in pixels.
bool chooseListFontWithDialogs(MonitorFont &font, QWidget *parent)
{
    // The stored font is turned into a pixel-sized QFont so that the dialog opens on the type the
    // list shows now.
    QFont qfont(font.name);
    qfont.setPixelSize(font.size);
    qfont.setBold(font.bold());
    qfont.setItalic(font.italic());
    qfont.setUnderline(font.style & MonitorFont::Underline);
    qfont.setStrikeOut(font.style & MonitorFont::StrikeOut);
    bool ok = false;
    // Cancelling the font dialog returns false and leaves the MonitorFont untouched, so the colour
    // dialog is never shown.
    const QFont chosen = QFontDialog::getFont(&ok, qfont, parent, QStringLiteral("Písmo"));
    if (!ok)
        return false;
    // The colour dialog follows only an accepted font. Cancelling it gives an invalid QColor, and
    // then the new font is still taken with the old colour (see the isValid check below).
    const QColor color = QColorDialog::getColor(
        QColor(MonitorColor::red(font.color), MonitorColor::green(font.color), MonitorColor::blue(font.color)), parent,
        QStringLiteral("Barva písma"));
    font.name = chosen.family();
    // The dialog may return a point-sized font. That size is converted at 96 dpi, e.g. 12 pt → 12
    // × 96 / 72 = 16 px. When neither size is positive, the old size stays.
    if (chosen.pixelSize() > 0)
        font.size = chosen.pixelSize();
    else if (chosen.pointSizeF() > 0)
        font.size = int(std::lround(chosen.pointSizeF() * 96.0 / 72.0));
    // The style is rebuilt from the four flags alone, so any other bits set in the old style are
    // cleared.
    font.style = (chosen.bold() ? MonitorFont::Bold : 0) | (chosen.italic() ? MonitorFont::Italic : 0)
        | (chosen.underline() ? MonitorFont::Underline : 0) | (chosen.strikeOut() ? MonitorFont::StrikeOut : 0);
    // The colour is packed as BGR: red in the low byte, blue in bits 16–23. For example, pure blue
    // (0, 0, 255) becomes 0xFF0000.
    if (color.isValid())
        font.color = color.red() | (color.green() << 8) | (color.blue() << 16);
    return true;
}

} // namespace

// m_fontChooser starts as the dialog pair above; setFontChooser can replace it, so tests need no
// dialog.
WindowMonitorsUi::WindowMonitorsUi(WindowMonitors &monitors, MonitorSettings &settings, MonitorButtons &buttons,
    HtmlMonitorsUi &htmlMonitors, const QString &windowsIni, QWidget *dialogParent, QObject *parent)
    : QObject(parent)
    , m_monitors(monitors)
    , m_settings(settings)
    , m_buttons(buttons)
    , m_html(htmlMonitors)
    , m_windowsIni(windowsIni)
    , m_dialogParent(dialogParent)
    , m_fontChooser(chooseListFontWithDialogs)
{
    // The buttons signal for all six monitors; only 2, 4 and 5 are handled here.
    connect(&m_buttons, &MonitorButtons::toggleRequested, this, [this](int m) {
        if (WindowMonitors::isWindowMonitor(m))
            toggle(m);
    });
    connect(&m_buttons, &MonitorButtons::propertiesRequested, this, [this](int m, const QPoint &at) {
        if (!WindowMonitors::isWindowMonitor(m))
            return;
        // propertiesMenu creates the window when it does not exist yet, so the menu works before
        // the monitor was ever turned on.
        if (QMenu *menu = propertiesMenu(m))
            menu->popup(at);
    });
    // The buttons follow every activity change, whoever caused it.
    connect(&m_monitors, &WindowMonitors::activeChanged, this,
        [this](int m, bool active) { m_buttons.setActive(m, active); });
}

// Only windows that are still visible store their placement here.
WindowMonitorsUi::~WindowMonitorsUi()
{
    // Windows still open at the end of the run keep their placement.
    for (const auto &w : m_windows)
        if (w && w->isVisible())
            w->storeState();
}

int WindowMonitorsUi::index(int monitor)
{
    // Maps 2 → 0, 4 → 1 and 5 → 2; every other number gives -1. WindowMonitors::index uses the
    // same mapping.
    return monitor == 2 ? 0 : monitor == 4 ? 1 : monitor == 5 ? 2 : -1;
}

WindowMonitorWindow *WindowMonitorsUi::existingWindow(int monitor) const
{
    const int i = index(monitor);
    // Never creates a window: it returns null for other monitors and for windows not yet made.
    return i < 0 ? nullptr : m_windows[size_t(i)].get();
}

WindowMonitorWindow *WindowMonitorsUi::window(int monitor)
{
    const int i = index(monitor);
    if (i < 0)
        return nullptr;
    if (m_windows[size_t(i)])
        return m_windows[size_t(i)].get();
    // Each window is made once and lives until this object is destroyed; later calls return the
    // same one.
    auto w = std::make_unique<WindowMonitorWindow>(monitor, m_monitors, m_settings, m_windowsIni);
    w->setConsole(m_dialogParent);
    // A close from the window's menu goes through turnOff, so the monitor and its button go
    // inactive as well.
    connect(w.get(), &WindowMonitorWindow::closeRequested, this, &WindowMonitorsUi::turnOff);
    connect(w.get(), &WindowMonitorWindow::fontRequested, this, &WindowMonitorsUi::chooseListFont);
    connect(w.get(), &WindowMonitorWindow::settingsRequested, this, [this](int m) {
        if (m_settingsHandler)
            m_settingsHandler(m);
    });
    connect(w.get(), &WindowMonitorWindow::printRequested, this, [this] {
        if (m_print)
            m_print();
    });
    // Showing or hiding the title bar is written back to the settings, so the next turnOn opens
    // the window the same way.
    connect(w.get(), &WindowMonitorWindow::titleBarChanged, this, [this](int m, bool shown) {
        (m == 2 ? m_settings.mon2.ch_title2 : m == 4 ? m_settings.mon4.ch_title4 : m_settings.mon5.ch_title5) = shown;
    });
    // A window created after the handlers were set gets their availability here; the setters below
    // update windows created earlier.
    w->setSettingsAvailable(bool(m_settingsHandler));
    w->setPrintAvailable(bool(m_print));
    m_windows[size_t(i)] = std::move(w);
    return m_windows[size_t(i)].get();
}

// An empty function disables the "settings" entry of every existing window.
void WindowMonitorsUi::setSettingsHandler(std::function<void(int)> handler)
{
    m_settingsHandler = std::move(handler);
    for (const auto &w : m_windows)
        if (w)
            w->setSettingsAvailable(bool(m_settingsHandler));
}

void WindowMonitorsUi::setPrintHandler(std::function<void()> handler)
{
    m_print = std::move(handler);
    for (const auto &w : m_windows)
        if (w)
            w->setPrintAvailable(bool(m_print));
}

void WindowMonitorsUi::toggle(int monitor)
{
    if (m_monitors.isActive(monitor))
        turnOff(monitor);
    else
        turnOn(monitor);
}

void WindowMonitorsUi::turnOn(int monitor)
{
    // Nothing happens for monitors other than 2, 4 and 5, for a monitor not in use, or for one
    // that is already active.
    if (!WindowMonitors::isWindowMonitor(monitor) || !m_settings.global.used(monitor) || m_monitors.isActive(monitor))
        return;
    WindowMonitorWindow *w = window(monitor);
    bool title = false;
    bool maximized = false;
    switch (monitor) {
    case 2:
        title = m_settings.mon2.ch_title2;
        maximized = m_settings.mon2.ch_ext_mon_maximize2;
        break;
    case 4:
        title = m_settings.mon4.ch_title4;
        maximized = m_settings.mon4.ch_ext_mon_maximize4;
        break;
    default:
        title = m_settings.mon5.ch_title5;
        maximized = m_settings.mon5.ch_ext_mon_maximize5;
        // Monitor 5 takes its fonts and reloads its advertising text before its window opens.
        m_monitors.applyMonitor5Fonts();
        m_monitors.loadAdvert();
        break;
    }
    // The active flag is set before the window opens; activeChanged then also sets the button.
    m_monitors.setActive(monitor, true);
    w->open(title, maximized);
    // Lists 2 and 4 are filled from the race after the window is open. Monitor 5 has no fill; its
    // timer fills it.
    if (monitor == 2)
        m_monitors.fillMonitor2();
    else if (monitor == 4)
        m_monitors.fillMonitor4();
}

void WindowMonitorsUi::turnOff(int monitor)
{
    if (!WindowMonitors::isWindowMonitor(monitor))
        return;
    WindowMonitorWindow *w = existingWindow(monitor);
    if (w && w->isVisible())
        w->closeByProgram();
    // setActive emits only on a change, so the button is also switched off directly in case the
    // monitor was already inactive.
    m_monitors.setActive(monitor, false);
    m_buttons.setActive(monitor, false);
}

void WindowMonitorsUi::applyUsedMonitors()
{
    // The HTML monitors go first; the loop then covers the three window monitors.
    m_html.applyUsedMonitors();
    for (int m : { 2, 4, 5 }) {
        const bool used = m_settings.global.used(m);
        m_buttons.setUsed(m, used);
        if (!used && m_monitors.isActive(m))
            turnOff(m);
    }
}

void WindowMonitorsUi::startAtProgramStart()
{
    if (m_settings.global.ext_mon_startup) {
        // Monitors 1 to 6 in order: HTML monitors through HtmlMonitorsUi, all others through
        // turnOn, which ignores any that is not a window monitor.
        for (int m = 1; m <= 6; ++m) {
            if (!m_settings.global.used(m))
                continue;
            if (HtmlMonitors::isHtmlMonitor(m))
                m_html.turnOn(m);
            else
                turnOn(m);
        }
    }
    // The buttons are enabled whether or not anything was started.
    for (int m = 1; m <= 6; ++m)
        m_buttons.setUsed(m, m_settings.global.used(m));
}

void WindowMonitorsUi::raiseWindows()
{
    for (const auto &w : m_windows)
        if (w && w->isVisible())
            w->raise();
}

QMenu *WindowMonitorsUi::propertiesMenu(int monitor)
{
    WindowMonitorWindow *w = window(monitor);
    return w ? w->menu() : nullptr;
}

void WindowMonitorsUi::chooseListFont(int monitor)
{
    // Only monitors 2 and 4 have a list font.
    if (monitor != 2 && monitor != 4)
        return;
    WindowMonitorWindow *w = window(monitor);
    MonitorFont font = w->listFont();
    // The dialog belongs to the monitor window while it is shown, otherwise to the console dialog
    // parent.
    QWidget *parent = w->isVisible() ? static_cast<QWidget *>(w) : m_dialogParent;
    if (!m_fontChooser(font, parent))
        return;
    // setListFont applies the font and stores it with the placement at once.
    w->setListFont(font);
}

void WindowMonitorsUi::resetWindow(int monitor, const MonitorFont &font)
{
    // The window is created when missing, so its stored state is removed even if it was never
    // opened.
    if (WindowMonitorWindow *w = window(monitor))
        w->forgetStoredState(font);
}

void WindowMonitorsUi::applyLook(int monitor)
{
    // Monitor 5's fonts are recomputed in WindowMonitors even when its window does not exist.
    if (monitor == 5) {
        m_monitors.applyMonitor5Fonts();
        m_monitors.requestRedraw5();
    }
    // existingWindow is used so that a change of look never creates a window.
    if (WindowMonitorWindow *w = existingWindow(monitor))
        w->applyLook();
}
