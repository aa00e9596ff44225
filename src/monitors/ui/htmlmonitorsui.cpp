/*
 * Drives the HTML monitors 1, 3 and 6 from the user interface: it turns them on and off, shows
 * each page either in a built-in window or in an external browser, and offers their menus and font
 * choices. MonitorButtons signals reach toggle and propertiesMenu, while HtmlMonitors reports
 * activity changes and written pages back. The settings object, shared by reference, is read for
 * every decision and written by the font and title-bar handlers. Windows are made lazily by
 * ensureWindow and kept in a three-slot array that index maps monitor numbers onto; external menus
 * are cached the same way.
 */
#include "monitors/ui/htmlmonitorsui.h"

#include "common/prompt.h"
#include "monitors/htmlmonitors.h"
#include "monitors/monitorsettings.h"
#include "monitors/ui/htmlmonitorwindow.h"
#include "monitors/ui/monitorbuttons.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QLoggingCategory>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QToolButton>
#include <QWebEngineView>

Q_DECLARE_LOGGING_CATEGORY(lcHtmlMonitors)

namespace {

// The HTML monitors, in the order they are started and checked; their positions match the slots
// index gives (1 to 0, 3 to 1, 6 to 2).
constexpr std::array<int, 3> kMonitors = { 1, 3, 6 };

// The first of the names found on the search path, else the first name.
QString findProgram(std::initializer_list<const char *> names)
{
    // Names are tried in the given order, and the first full path found wins. When none is on the
    // search path, the bare first name is returned, so the start is still tried with it.
    for (const char *name : names) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QString::fromLatin1(*names.begin());
}

// Cancelling the font dialog leaves font untouched and gives false. Cancelling only the colour
// dialog keeps the old colour but still applies the chosen font. A font sized in pixels has a
// pointSize of -1, so the old size is kept then. The colour is packed with red in the low byte:
// RGB(255, 128, 0) becomes 0x0080FF.
bool chooseFontWithDialogs(MonitorFont &font, QWidget *parent)
{
    QFont qfont(font.name, font.size);
    qfont.setBold(font.bold());
    qfont.setItalic(font.italic());
    qfont.setUnderline(font.style & MonitorFont::Underline);
    qfont.setStrikeOut(font.style & MonitorFont::StrikeOut);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, qfont, parent, QStringLiteral("Písmo"));
    if (!ok)
        return false;
    const QColor current(
        MonitorColor::red(font.color), MonitorColor::green(font.color), MonitorColor::blue(font.color));
    const QColor color = QColorDialog::getColor(current, parent, QStringLiteral("Barva písma"));
    font.name = chosen.family();
    font.size = chosen.pointSize() > 0 ? chosen.pointSize() : font.size;
    font.style = (chosen.bold() ? MonitorFont::Bold : 0) | (chosen.italic() ? MonitorFont::Italic : 0)
        | (chosen.underline() ? MonitorFont::Underline : 0) | (chosen.strikeOut() ? MonitorFont::StrikeOut : 0);
    if (color.isValid())
        font.color = color.red() | (color.green() << 8) | (color.blue() << 16);
    return true;
}

// Any number other than 1 and 3 maps to monitor 6's section; chooseFont checks isHtmlMonitor
// before calling this.
QString sectionOf(int monitor)
{
    return QString::fromLatin1(monitor == 1 ? MonitorSettings::kSectionHtml1
            : monitor == 3                  ? MonitorSettings::kSectionHtml3
                                            : MonitorSettings::kSectionHtml6);
}

} // namespace

// The launcher and the font chooser are held as function members; the defaults start a detached
// process and run the Qt dialogs, and the class calls them only through these members.
HtmlMonitorsUi::HtmlMonitorsUi(HtmlMonitors &monitors, MonitorSettings &settings, MonitorButtons &buttons,
    const QString &monitorIniPath, QWidget *dialogParent, QObject *parent)
    : QObject(parent)
    , m_monitors(monitors)
    , m_settings(settings)
    , m_buttons(buttons)
    , m_iniPath(monitorIniPath)
    , m_dialogParent(dialogParent)
    , m_launcher([](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    })
    , m_fontChooser(chooseFontWithDialogs)
{
    // The buttons also serve other monitors; only HTML monitors are toggled here, and
    // propertiesMenu gives null for the rest, so nothing pops up.
    connect(&m_buttons, &MonitorButtons::toggleRequested, this, [this](int m) {
        if (HtmlMonitors::isHtmlMonitor(m))
            toggle(m);
    });
    connect(&m_buttons, &MonitorButtons::propertiesRequested, this, [this](int m, const QPoint &at) {
        if (QMenu *menu = propertiesMenu(m))
            menu->popup(at);
    });
    connect(&m_monitors, &HtmlMonitors::activeChanged, this,
        [this](int m, bool active) { m_buttons.setActive(m, active); });
    connect(&m_monitors, &HtmlMonitors::pageWritten, this, &HtmlMonitorsUi::onPageWritten);
}

HtmlMonitorsUi::~HtmlMonitorsUi()
{
    // Windows still open at the end of the run keep their places.
    for (const auto &w : m_windows)
        if (w && w->isVisible())
            w->storeState();
}

void HtmlMonitorsUi::setWindowsIni(const QString &path)
{
    m_windowsIni = path;
    for (const auto &w : m_windows)
        if (w)
            w->setStateFile(path);
}

HtmlMonitorWindow *HtmlMonitorsUi::ensureWindow(int monitor)
{
    // A window (and its browser engine) is made the first time its monitor is shown in it.
    const int i = index(monitor);
    // Numbers other than 1, 3 and 6 give no window.
    if (i < 0)
        return nullptr;
    if (m_windows[size_t(i)])
        return m_windows[size_t(i)].get();
    const int m = monitor;
    auto window = std::make_unique<HtmlMonitorWindow>(m);
    window->setStateFile(m_windowsIni);
    window->setConsole(m_dialogParent);
    connect(window.get(), &HtmlMonitorWindow::closeRequested, this, &HtmlMonitorsUi::turnOff);
    connect(window.get(), &HtmlMonitorWindow::headFontRequested, this, [this](int mon) { chooseFont(mon, true); });
    connect(window.get(), &HtmlMonitorWindow::valuesFontRequested, this, [this](int mon) { chooseFont(mon, false); });
    connect(window.get(), &HtmlMonitorWindow::settingsRequested, this, [this](int mon) {
        if (m_settingsHandler)
            m_settingsHandler(mon);
    });
    // The title-bar choice is kept in the shared settings so that the next open uses it; any
    // number other than 1 and 3 writes monitor 6's flag.
    connect(window.get(), &HtmlMonitorWindow::titleBarChanged, this, [this](int mon, bool shown) {
        (mon == 1          ? m_settings.html1.ch_title1
                : mon == 3 ? m_settings.html3.ch_title3
                           : m_settings.html6.ch_title6)
            = shown;
    });
    if (m == 6) {
        // Monitor 6's page is redrawn on request as well.
        HtmlMonitorWindow *w = window.get();
        QAction *refresh = new QAction(QStringLiteral("Refresh"), w->menu());
        connect(refresh, &QAction::triggered, w, [w] { w->view()->reload(); });
        // QList::value(1) gives nullptr when the menu has fewer than two actions, and insertAction
        // then appends Refresh; otherwise Refresh goes before the second action.
        w->menu()->insertAction(w->menu()->actions().value(1), refresh);
    }
    window->setSettingsAvailable(bool(m_settingsHandler));
    m_windows[size_t(i)] = std::move(window);
    return m_windows[size_t(i)].get();
}

// Slot of a monitor in m_windows and m_externalMenus, or -1; for example, monitor 3 gives 1.
int HtmlMonitorsUi::index(int monitor)
{
    return monitor == 1 ? 0 : monitor == 3 ? 1 : monitor == 6 ? 2 : -1;
}

HtmlMonitorWindow *HtmlMonitorsUi::window(int monitor) const
{
    const int i = index(monitor);
    return i < 0 ? nullptr : m_windows[size_t(i)].get();
}

bool HtmlMonitorsUi::used(int monitor) const
{
    return m_settings.global.used(monitor);
}

bool HtmlMonitorsUi::usesExternalBrowser(int monitor) const
{
    switch (monitor) {
    case 1:
        return m_settings.html1.ch_html_useexternal;
    case 3:
        return m_settings.html3.ch_html_useexternal3;
    case 6:
        return m_settings.html6.ch_html_useexternal6;
    default:
        return false;
    }
}

void HtmlMonitorsUi::setSettingsHandler(std::function<void(int)> handler)
{
    m_settingsHandler = std::move(handler);
    for (const auto &w : m_windows)
        if (w)
            w->setSettingsAvailable(bool(m_settingsHandler));
}

void HtmlMonitorsUi::toggle(int monitor)
{
    if (m_monitors.isActive(monitor))
        turnOff(monitor);
    else
        turnOn(monitor);
}

// An unused, non-HTML or already active monitor is left as it is. The page is written before
// either path, so the browser or the window has current text to show.
void HtmlMonitorsUi::turnOn(int monitor)
{
    if (!HtmlMonitors::isHtmlMonitor(monitor) || !used(monitor) || m_monitors.isActive(monitor))
        return;
    m_monitors.writePage(monitor);
    if (usesExternalBrowser(monitor)) {
        const bool startWithMonitor = monitor == 1 ? m_settings.html1.ch_html_startup1
            : monitor == 3                         ? m_settings.html3.ch_html_startup3
                                                   : m_settings.html6.ch_html_startup6;
        if (startWithMonitor) {
            startExternalBrowser(monitor);
            m_monitors.setActive(monitor, true);
        } else if (m_settings.global.ext_mon_startup) {
            const QString m = QString::number(monitor);
            const auto answer = Prompt::question(QStringLiteral("Je povolen monitor č.") + m
                    + QStringLiteral(" a je nastaveno použití Externího prohlížeče, ale není povoleno automatické "
                                     "spouštění. Přejete si spustit externí prohlížeč? "),
                QStringLiteral("Spustit Externí prohlížeč? "), Prompt::Icon::Question,
                Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::Yes);
            if (answer == Prompt::Button::Yes)
                startExternalBrowser(monitor);
            if (answer == Prompt::Button::Yes || monitor != 1)
                m_monitors.setActive(monitor, true);
        }
        // Otherwise the page is written once and the monitor stays off.
    } else {
        // The window is made if needed, opened with the stored title-bar and maximize choices, and
        // given the page path and text.
        HtmlMonitorWindow *w = ensureWindow(monitor);
        const bool title = monitor == 1 ? m_settings.html1.ch_title1
            : monitor == 3              ? m_settings.html3.ch_title3
                                        : m_settings.html6.ch_title6;
        const bool maximized = monitor == 1 ? m_settings.html1.ch_ext_mon_maximize1
            : monitor == 3                  ? m_settings.html3.ch_ext_mon_maximize3
                                            : m_settings.html6.ch_ext_mon_maximize6;
        w->open(title, maximized);
        w->showPage(m_monitors.pagePath(monitor), m_monitors.page(monitor));
        m_monitors.setActive(monitor, true);
    }
    // The top-10 load starts only when monitor 3 really became active; the external path without
    // automatic start or a prompt leaves it off.
    if (monitor == 3 && m_monitors.isActive(3))
        m_monitors.startTop10Load();
}

// Both HtmlMonitors and the buttons are set inactive even when the monitor was not active. The
// note about closing an external browser by hand appears only when the monitor was active, because
// an external browser cannot be closed from here.
void HtmlMonitorsUi::turnOff(int monitor)
{
    if (!HtmlMonitors::isHtmlMonitor(monitor))
        return;
    HtmlMonitorWindow *w = window(monitor);
    if (w && w->isVisible())
        w->closeByProgram();
    const bool wasActive = m_monitors.isActive(monitor);
    m_monitors.setActive(monitor, false);
    m_buttons.setActive(monitor, false);
    if (wasActive && usesExternalBrowser(monitor))
        Prompt::message(QStringLiteral("Externí prohlížeč, který zobrazuje údaje z monitoru č. ")
                + QString::number(monitor) + QStringLiteral(" je nutno zavřít ručně."),
            QStringLiteral("Zavření externího prohlížeče"), Prompt::Icon::Information);
}

// Buttons follow the used flags, and a monitor no longer used is turned off; a monitor that is
// newly used is not turned on here.
void HtmlMonitorsUi::applyUsedMonitors()
{
    for (int m : kMonitors) {
        m_buttons.setUsed(m, used(m));
        if (!used(m) && m_monitors.isActive(m))
            turnOff(m);
    }
}

// The buttons' used state is set whether or not the monitors were started.
void HtmlMonitorsUi::startAtProgramStart()
{
    // The window monitors 2, 4 and 5 join this order (1, 2, 3, 4, 5, 6) when they come.
    if (m_settings.global.ext_mon_startup)
        for (int m : kMonitors)
            if (used(m))
                turnOn(m);
    for (int m : kMonitors)
        m_buttons.setUsed(m, used(m));
}

// choice is the browser index from the monitor settings. An unknown index gives an empty list,
// which startExternalBrowser treats as a failure without showing a message. For example, choice 2
// with only google-chrome installed gives that browser's full path followed by the page path.
QStringList HtmlMonitorsUi::browserCommand(int choice, const QString &pagePath)
{
    QString program;
    switch (choice) {
    case 0:
        program = findProgram({ "firefox", "firefox-esr" });
        break;
    // The entry that named the Windows browser (IExplore, Edge) opens the system's default browser.
    case 1:
        program = findProgram({ "xdg-open" });
        break;
    case 2:
        program = findProgram({ "chromium", "chromium-browser", "google-chrome", "google-chrome-stable" });
        break;
    default:
        return {};
    }
    return { program, pagePath };
}

bool HtmlMonitorsUi::startExternalBrowser(int monitor)
{
    const int choice = monitor == 1 ? m_settings.html1.cb_html_prohlizec1
        : monitor == 3              ? m_settings.html3.cb_html_prohlizec3
                                    : m_settings.html6.cb_html_prohlizec6;
    const QStringList command = browserCommand(choice, m_monitors.pagePath(monitor));
    if (command.isEmpty())
        return false;
    // The page path is one argument of its own: no shell sees it.
    if (m_launcher(command.first(), command.mid(1)))
        return true;
    // A failed start is logged with the whole command and shown to the user, and false goes back
    // to the caller.
    qCWarning(lcHtmlMonitors).noquote() << "browser not started:" << command.join(u' ');
    Prompt::message(QStringLiteral("Externí prohlížeč \"") + command.first()
            + QStringLiteral("\" se nepodařilo spustit. Zkontrolujte, zda je nainstalován, nebo zvolte jiný typ "
                             "prohlížeče v nastavení monitoru č.")
            + QString::number(monitor) + u'.',
        QStringLiteral("Spustit Externí prohlížeč"), Prompt::Icon::Warning);
    return false;
}

void HtmlMonitorsUi::raiseWindows()
{
    for (const auto &w : m_windows)
        if (w && w->isVisible())
            w->raise();
}

// Only a visible built-in window is refreshed; a hidden window, or a monitor shown in an external
// browser, is left alone.
void HtmlMonitorsUi::onPageWritten(int monitor)
{
    HtmlMonitorWindow *w = window(monitor);
    if (w && w->isVisible() && !usesExternalBrowser(monitor))
        w->showPage(m_monitors.pagePath(monitor), m_monitors.page(monitor));
}

// m_settings is a reference member, so this const method can still return a writable reference
// into the settings; numbers other than 1 and 3 fall to monitor 6.
MonitorFont &HtmlMonitorsUi::font(int monitor, bool head) const
{
    if (monitor == 1)
        return head ? m_settings.html1.Head : m_settings.html1.Values;
    if (monitor == 3)
        return head ? m_settings.html3.Head : m_settings.html3.Values;
    return head ? m_settings.html6.Head : m_settings.html6.Values;
}

// The font is chosen on a copy, so a cancelled dialog changes nothing. The dialog opens over the
// monitor's window when that window is visible, and otherwise over the main parent. The new font
// goes into the settings and then to the ini file; a failed save is only logged, and the page is
// written again either way.
void HtmlMonitorsUi::chooseFont(int monitor, bool head)
{
    if (!HtmlMonitors::isHtmlMonitor(monitor))
        return;
    MonitorFont chosen = font(monitor, head);
    HtmlMonitorWindow *w = window(monitor);
    QWidget *parent = w && w->isVisible() ? w : m_dialogParent;
    if (!m_fontChooser(chosen, parent))
        return;
    font(monitor, head) = chosen;
    QString error;
    if (!saveMonitorFont(
            m_iniPath, head ? QStringLiteral("Head") : QStringLiteral("Values"), chosen, sectionOf(monitor), &error))
        qCWarning(lcHtmlMonitors).noquote() << "font not stored:" << error;
    m_monitors.writePage(monitor);
}

// Callers pass only 1, 3 or 6, since index gives the array slot. Each monitor's menu is built
// once, cached, and parented to the dialog parent. Print is left out for monitor 6, and monitor 3
// also gets data refresh and browser launch. The settings and print entries are re-enabled each
// time the menu opens, because the handlers may be set after the menu is built.
QMenu *HtmlMonitorsUi::externalMenu(int monitor)
{
    QMenu *&menu = m_externalMenus[size_t(index(monitor))];
    if (menu)
        return menu;
    menu = new QMenu(m_dialogParent);
    menu->addAction(QStringLiteral("Font Hlaviček"), this, [this, monitor] { chooseFont(monitor, true); });
    menu->addAction(QStringLiteral("Font údajů"), this, [this, monitor] { chooseFont(monitor, false); });
    QAction *settings = menu->addAction(QStringLiteral("Nastavení monitoru"), this, [this, monitor] {
        if (m_settingsHandler)
            m_settingsHandler(monitor);
    });
    QAction *print = nullptr;
    if (monitor != 6)
        print = menu->addAction(QStringLiteral("Tisk"), this, [this] {
            if (m_print)
                m_print();
        });
    if (monitor == 3) {
        menu->addAction(QStringLiteral("Aktualizovat údaje"), this, [this] { m_monitors.writeHtmlMonitor3(); });
        menu->addAction(QStringLiteral("Spustit externí prohlížeč"), this, [this] { startExternalBrowser(3); });
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Zavři monitor"), this, [this, monitor] { turnOff(monitor); });
    connect(menu, &QMenu::aboutToShow, this, [this, settings, print] {
        settings->setEnabled(bool(m_settingsHandler));
        if (print)
            print->setEnabled(bool(m_print));
    });
    return menu;
}

QMenu *HtmlMonitorsUi::propertiesMenu(int monitor)
{
    if (!HtmlMonitors::isHtmlMonitor(monitor))
        return nullptr;
    // For a monitor shown in a built-in window, the window is made here if needed, without being
    // opened, so that its menu can pop up.
    return usesExternalBrowser(monitor) ? externalMenu(monitor) : ensureWindow(monitor)->menu();
}
