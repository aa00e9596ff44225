/*
 * Builds the settings window for the six spectator monitors and runs its commands. The constructor
 * creates one tab page per monitor plus the lower panel, then loadControls() pushes the current
 * values into the widgets. The bound controls write straight into the shared MonitorSettings, and
 * m_loading keeps those writes off while the values are being loaded. updateVisibility() shows,
 * hides or enables dependent controls by key from the current values. The reset commands put
 * defaults into memory after a Yes/No question, and apply() writes the file and applies the used
 * monitors.
 */
#include "monitors/ui/tfmon_nastav.h"

#include "common/prompt.h"
#include "monitors/htmlmonitors.h"
#include "monitors/ui/htmlmonitorsui.h"
#include "monitors/ui/htmlmonitorwindow.h"
#include "monitors/ui/tfmon_nastavpages.h"
#include "monitors/ui/windowmonitorsui.h"
#include "monitors/windowmonitors.h"

#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

// The window; each page is built in its own file (tfmon_nastav_monitor1.cpp ... monitor6.cpp, the
// panel below them in tfmon_nastav_lowerpanel.cpp), the bound controls in tfmon_nastav_controls.cpp.

namespace {

// Question for resetHtml; "\r" breaks the message into two lines.
const QString kQuestionHtml
    = QStringLiteral("Tato volba zruší veškeré uživatelské nastavení Monitoru a dosadí výchozí.\rChcete pokračovat ?");
// Question for resetWindow; it also names window position and size, because that path resets the
// window through m_windowUi.
const QString kQuestionWindow = QStringLiteral("Tato volba zruší veškeré uživatelské nastavení Monitoru a dosadí "
                                               "výchozí, včetně pozice a rozměrů okna\rChcete pokračovat ?");

} // namespace

// Only references are kept to the settings and monitor objects, and the bound controls write into
// them through references, so they must outlive the dialog. The default choosers open Qt dialogs;
// setColorChooser/setFontChooser can replace them.
TFMon_Nastav::TFMon_Nastav(MonitorSettings &settings, const QString &iniPath, const QString &advertPath,
    HtmlMonitors &htmlMonitors, HtmlMonitorsUi &htmlUi, WindowMonitors &windowMonitors, WindowMonitorsUi &windowUi,
    QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_iniPath(iniPath)
    , m_advertPath(advertPath)
    , m_html(htmlMonitors)
    , m_htmlUi(htmlUi)
    , m_windows(windowMonitors)
    , m_windowUi(windowUi)
    , m_colorChooser(MonitorSettingsPages::chooseColorWithDialog)
    , m_fontChooser(MonitorSettingsPages::chooseFontWithDialog)
{
    setObjectName(QStringLiteral("TFMon_Nastav"));
    setWindowTitle(QStringLiteral("Nastavení externích monitorů"));
    // Pages must exist before loadControls, because building them is what fills m_loaders.
    createPages();
    loadControls();
    resize(1000, 780);
}

void TFMon_Nastav::createPages()
{
    m_pages = new QTabWidget(this);
    // The pages are built in monitor order, so tab index i is monitor i + 1; openOnPage relies on
    // this (monitor - 1).
    const QList<QWidget *> pages = { createMonitor1(), createMonitor2(), createMonitor3(), createMonitor4(),
        createMonitor5(), createMonitor6() };
    for (int i = 0; i < pages.size(); ++i) {
        // Each page sits in a resizable scroll area, so a long page scrolls instead of growing the
        // dialog.
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setWidget(pages[i]);
        m_pages->addTab(scroll, QStringLiteral("Monitor %1").arg(i + 1));
    }
    // Index 2 is "Monitor 3". This runs only once, so later openings keep whichever tab was last
    // current.
    m_pages->setCurrentIndex(2);
    auto *layout = new QVBoxLayout(this);
    // The pages get stretch 1 and the panel a Maximum vertical policy, so extra height goes to the
    // pages.
    layout->addWidget(m_pages, 1);
    QWidget *lower = createLowerPanel();
    lower->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(lower);
}

// --- bound controls -----------------------------------------------------------------------

void TFMon_Nastav::tie(QWidget *w, const QString &key)
{
    // The object name equals the key, which is how tests find a control. Tying a second widget to
    // the same key replaces the hash entry.
    w->setObjectName(key);
    m_controls.insert(key, w);
}

QWidget *TFMon_Nastav::control(const QString &key) const
{
    // Returns nullptr for a key that was never tied.
    return m_controls.value(key);
}

void TFMon_Nastav::loadControls()
{
    // While the loaders run, the widgets' change signals fire, and the handlers return early on
    // m_loading. Without the flag, loading would write values back and run the `changed` effects.
    m_loading = true;
    for (const auto &load : std::as_const(m_loaders))
        load();
    m_loading = false;
    // Visibility is worked out once after all values are in, not once per control.
    updateVisibility();
}

// --- rules and commands -------------------------------------------------------------------

void TFMon_Nastav::updateVisibility()
{
    // A key with no tied control is skipped silently. The caption and suffix labels from m_labels
    // follow the control; check and radio widgets have no entry there, so only they toggle.
    const auto show = [this](const QString &key, bool visible) {
        if (QWidget *w = m_controls.value(key)) {
            w->setVisible(visible);
            for (QWidget *l : m_labels.value(w))
                l->setVisible(visible);
        }
    };
    // Same as show, but greys the control and its labels out and keeps them in the layout.
    const auto enable = [this](const QString &key, bool enabled) {
        if (QWidget *w = m_controls.value(key)) {
            w->setEnabled(enabled);
            for (QWidget *l : m_labels.value(w))
                l->setEnabled(enabled);
        }
    };
    const MonitorSettings &s = m_settings;
    show(QStringLiteral("ed_html1_jezdecdelka"), s.html1.Ch_html_jezdec1);
    show(QStringLiteral("ed_html3_jezdec_delka"), s.html3.Ch_html_jezdec3);
    show(QStringLiteral("ed_jezdec2_delka"), s.mon2.ch_jezdec2);
    // The frame colour, radius, thickness, shadow and inside colour of monitors 1, 3 and 6 show
    // only while that monitor's frame box is ticked.
    for (const char *key :
        { "col_html_ramcolor1", "s_html_radius1", "s_html_tloustka1", "s_html_stin1", "col_html_inside1" })
        show(QLatin1String(key), s.html1.ch_html_ram1);
    for (const char *key :
        { "col_html_ramcolor3", "s_html_radius3", "s_html_tloustka3", "s_html_stin3", "col_html_inside3" })
        show(QLatin1String(key), s.html3.ch_html_ram3);
    for (const char *key :
        { "col_html_ramcolor6", "s_html_radius6", "s_html_tloustka6", "s_html_stin6", "col_html_inside6" })
        show(QLatin1String(key), s.html6.ch_html_ram6);
    show(QStringLiteral("cb_html_prohlizec1"), s.html1.ch_html_useexternal);
    show(QStringLiteral("ch_html_startup1"), s.html1.ch_html_useexternal);
    show(QStringLiteral("manual_browser1"), s.html1.ch_html_useexternal);
    show(QStringLiteral("cb_html_prohlizec3"), s.html3.ch_html_useexternal3);
    show(QStringLiteral("ch_html_startup3"), s.html3.ch_html_useexternal3);
    show(QStringLiteral("manual_browser3"), s.html3.ch_html_useexternal3);
    show(QStringLiteral("cb_html_prohlizec6"), s.html6.ch_html_useexternal6);
    show(QStringLiteral("manual_browser6"), s.html6.ch_html_useexternal6);
    for (const char *key : { "font_ZapatiHead3", "font_ZapatiValues3", "s_html_zap_refresh3", "s_html_zap_pocet_udaju3",
             "group_zapati3", "col_html_ID_zapati3" })
        show(QLatin1String(key), s.html3.ch_html_zapati3);
    show(QStringLiteral("help_PIT3"), s.html3.Ch_html_PIT3);
    show(QStringLiteral("ed_html_name_secondcol_simplex6"), s.html6.ch_column_PIT6);
    show(QStringLiteral("ed_html_name_secondcol_duplex6"), s.html6.ch_column_PIT6);
    show(QStringLiteral("ed_html_name_thirdcol_duplex6"), s.html6.ch_column_times6);
    // Monitor 2's column widths and the Optimal button are disabled, not hidden, while automatic
    // sizing is on.
    for (const char *key : { "S_sloupec2_Poradi", "S_sloupec2_Kara", "S_sloupec2_Jmeno", "S_sloupec2_Kola",
             "S_sloupec2_p_kolo", "S_sloupec2_n_kolo", "S_sloupec2_Ztrata", "S_sloupec2_PIT", "Optimal" })
        enable(QLatin1String(key), !s.mon2.Ch_AutoSize2);
    // Runs after the loop, so S_sloupec2_PIT is also hidden when ch_PIT2 is off.
    show(QStringLiteral("S_sloupec2_PIT"), s.mon2.ch_PIT2);
    enable(QStringLiteral("col_head4"), s.mon4.Ch_popis4);
    enable(QStringLiteral("S_popis4_size"), s.mon4.Ch_popis4);
    enable(QStringLiteral("col_end4"), s.mon4.Ch_ukonceni4);
    // Shown only when the second radio item (index 1) of the time logic is chosen.
    show(QStringLiteral("ch_roundtime_M5"), s.mon5.R_timelogic5 == 1);
    show(QStringLiteral("col_TOP_number5"), s.mon5.ch_caszavoduzobrazeni5);
    show(QStringLiteral("S_TOP_number_size5"), s.mon5.ch_caszavoduzobrazeni5);
    show(QStringLiteral("s_prehoz_mon5"), s.mon5.ch_reklama5);
    show(QStringLiteral("edit_reklama5"), s.mon5.ch_reklama5);
    show(QStringLiteral("font_reklama5"), s.mon5.ch_reklama5);
}

bool TFMon_Nastav::ask(const QString &text, const QString &caption)
{
    // No is the default button, so pressing Enter declines.
    return Prompt::question(text, caption, Prompt::Icon::Warning,
               Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::No)
        == Prompt::Button::Yes;
}

void TFMon_Nastav::resetHtml(int monitor)
{
    // Any monitor other than 1 and 3 takes the monitor 6 branch.
    if (!ask(kQuestionHtml, QStringLiteral("Výchozí nastavení monitoru pro typ %1").arg(monitor)))
        return;
    if (monitor == 1) {
        HtmlMonitor1Settings &s = m_settings.html1;
        s.col_html_bck1 = MonitorColor::kSkyBlue;
        s.col_html_ramcolor1 = MonitorColor::kMaroon;
        s.col_html_inside1 = MonitorColor::kTeal;
        s.s_html_radius1 = 15;
        s.s_html_tloustka1 = 3;
        s.s_html_stin1 = 5;
        s.Head = HtmlMonitor1Settings::headDesign();
        s.Values = HtmlMonitor1Settings::valuesDesign();
    } else if (monitor == 3) {
        HtmlMonitor3Settings &s = m_settings.html3;
        s.col_html_bck3 = MonitorColor::kNavy;
        s.col_html_ramcolor3 = MonitorColor::kYellow;
        s.col_html_inside3 = MonitorColor::kNavy;
        s.col_html_ID_zapati3 = MonitorColor::kLime;
        s.col_html_TimeDate3 = MonitorColor::kYellow;
        s.s_html_radius3 = 15;
        s.s_html_tloustka3 = 3;
        s.s_html_stin3 = 0;
        // Monitor 3's design defaults come from a default-constructed settings object, and only
        // the design fields are copied, so its other values keep what the operator set.
        const HtmlMonitor3Settings design;
        s.ZahlaviHead = design.ZahlaviHead;
        s.ZahlaviValues = design.ZahlaviValues;
        s.Head = design.Head;
        s.Values = design.Values;
        s.ZapatiHead = design.ZapatiHead;
        s.ZapatiValues = design.ZapatiValues;
    } else {
        HtmlMonitor6Settings &s = m_settings.html6;
        s.col_html_bck6 = 0;
        s.col_html_ramcolor6 = MonitorColor::kSkyBlue;
        s.col_html_inside6 = 0;
        s.s_html_radius6 = 15;
        s.s_html_tloustka6 = 3;
        s.s_html_stin6 = 0;
        s.ed_html_after_PITOut_time6 = 5;
        s.ch_column_PIT6 = true;
        s.ch_column_times6 = true;
        s.ed_html_name_firstcol6 = QStringLiteral("Číslo káry");
        s.ed_html_name_secondcol_duplex6 = QStringLiteral("PIT STOP");
        s.ed_html_name_secondcol_simplex6 = QStringLiteral("PIT STOP");
        s.ed_html_name_thirdcol_duplex6 = QStringLiteral("Čas od vjezdu");
        s.Head = HtmlMonitor6Settings::headDesign();
        s.Values = HtmlMonitor6Settings::valuesDesign();
    }
    // Only memory changes here; the widgets are reloaded to show it, and nothing is written until
    // apply().
    loadControls();
}

void TFMon_Nastav::resetWindow(int monitor)
{
    // Any monitor other than 2 is treated as monitor 4.
    const QString caption = monitor == 2 ? QStringLiteral("Výchozí nastavení monitoru pro typ 2")
                                         : QStringLiteral("Výchozí nastavení monitoru číslo 4");
    if (!ask(kQuestionWindow, caption))
        return;
    // The stored section goes at once, so a restart without a save reads the defaults.
    QString error;
    // A failed removal is only reported; the in-memory reset still goes ahead.
    if (!removeMonitorSection(m_iniPath,
            QString::fromLatin1(monitor == 2 ? MonitorSettings::kSectionMonitor2 : MonitorSettings::kSectionMonitor4),
            &error))
        Prompt::message(QStringLiteral("Nastavení monitorů se nepodařilo uložit: ") + error,
            QStringLiteral("Nastavení externích monitorů"), Prompt::Icon::Error);
    // Character set, colour and style are common to both monitors; name and size differ per
    // branch.
    MonitorFont font;
    font.charSet = 238;
    font.color = MonitorColor::kWhite;
    font.style = 0;
    if (monitor == 2) {
        font.name = QStringLiteral("MS Sans Serif");
        font.size = 16;
        m_settings.mon2.col_bck2 = MonitorColor::kNavy;
        m_settings.mon2.col_head2 = MonitorColor::kRed;
    } else {
        font.name = QStringLiteral("Verdana");
        font.size = 96;
        m_settings.mon4.S_popis4_size = 36;
        m_settings.mon4.col_bck4 = 0;
        m_settings.mon4.col_head4 = MonitorColor::kRed;
        m_settings.mon4.col_end4 = MonitorColor::kYellow;
    }
    // The window UI gets the reset font first, then applyLook, and only then are the widgets
    // reloaded with the new values.
    m_windowUi.resetWindow(monitor, font);
    m_windowUi.applyLook(monitor);
    loadControls();
}

void TFMon_Nastav::startBrowserByHand(int monitor)
{
    // The built-in window is closed only when the monitor is active and its window exists and is
    // visible; the browser starts in every case.
    if (m_html.isActive(monitor))
        if (HtmlMonitorWindow *w = m_htmlUi.window(monitor); w && w->isVisible())
            w->closeByProgram();
    m_htmlUi.startExternalBrowser(monitor);
}

void TFMon_Nastav::help(const QStringList &lines, const QString &caption)
{
    // The help lines are joined with CRLF into one message.
    Prompt::message(lines.join(QStringLiteral("\r\n")), caption, Prompt::Icon::None);
}

bool TFMon_Nastav::apply()
{
    QString error;
    // applyUsedMonitors runs even when writing failed, so the used monitors follow memory either
    // way; the return value only decides whether OK closes.
    const bool saved = saveMonitorSettings(m_settings, m_iniPath, &error);
    if (!saved)
        Prompt::message(QStringLiteral("Nastavení monitorů se nepodařilo uložit: ") + error,
            QStringLiteral("Nastavení externích monitorů"), Prompt::Icon::Error);
    m_windowUi.applyUsedMonitors();
    return saved;
}

void TFMon_Nastav::openModal()
{
    // When the dialog is already open, it is only brought to the front, so no second exec() loop
    // is nested.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // Values may have changed while the dialog was hidden, so they are reloaded before each modal
    // run.
    loadControls();
    exec();
}

void TFMon_Nastav::openOnPage(int monitor)
{
    // A number outside 1..6 leaves the current tab but still opens the dialog.
    if (monitor >= 1 && monitor <= 6)
        m_pages->setCurrentIndex(monitor - 1);
    openModal();
}
