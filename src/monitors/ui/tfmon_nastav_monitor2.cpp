/*
 * Builds the settings page for the second monitor, which is a window rather than an HTML file, and
 * handles its Optimal button. The page stacks three group boxes in a vertical layout: general look
 * and sorting, the eight column widths, then the font, refresh and default buttons. A stretch at
 * the bottom keeps the boxes at the top. Controls that change the window's appearance get the look
 * callback, which goes through m_windowUi. optimalWidths writes the widths straight into
 * m_settings.mon2 and then reloads the controls from them.
 */
#include "monitors/ui/tfmon_nastav.h"

#include "common/prompt.h"
#include "monitors/ui/tfmon_nastavpages.h"
#include "monitors/ui/windowmonitorsui.h"
#include "monitors/ui/windowmonitorwindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

// The page "Monitor 2" of the monitor settings window: the window of the running order, and its optimal column widths.

using namespace MonitorSettingsPages;

QWidget *TFMon_Nastav::createMonitor2()
{
    WindowMonitor2Settings &s = m_settings.mon2;
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    auto *box = new QGroupBox(QStringLiteral("Nastavení pro Monitor č.2"));
    outer->addWidget(box);
    QGridLayout *g = grid(box);
    // Handed only to the background colour, the auto-size box and the width spinners, so only
    // those reach applyLook(2).
    const auto look = [this] { m_windowUi.applyLook(2); };
    color(g, "col_bck2", QStringLiteral("Pozadí:"), s.col_bck2, look);
    color(g, "col_head2", QStringLiteral("Barva popisů:"), s.col_head2);
    check(g, "ch_title2", QStringLiteral("Zobrazení pruhu okna"), s.ch_title2);
    check(g, "ch_ext_mon_maximize2", QStringLiteral("Po aktivaci maximalizovat okno"), s.ch_ext_mon_maximize2);
    check(g, "ch_jezdec2", QStringLiteral("Zobrazit sloupec s názvem teamu/Jezdce"), s.ch_jezdec2);
    spin(g, "ed_jezdec2_delka", QStringLiteral("Omezit délku názvu na:"), s.ed_jezdec2_delka, 5, 20,
        QStringLiteral("znaků (def=8)"));
    check(g, "ch_nulprujezd2", QStringLiteral("Zobrazovat káry při nultém průjezdu"), s.ch_nulprujezd2);
    // Shown but disabled, so PIT cannot be toggled here; its stored value still picks the divisor
    // in optimalWidths.
    check(g, "ch_PIT2", QStringLiteral("Zobrazit sloupec PIT Stop"), s.ch_PIT2)->setEnabled(false);
    radio(g, "R_typ_sort2", QStringLiteral("Ztrátu na prvního a celkové pořadí určovat dle:"),
        { QStringLiteral("Rozdílu času v nejrychlejším kole"), QStringLiteral("Rozdílu kol a času v celém závodě") },
        s.R_typ_sort2);
    radio(g, "R_typ_milisekundy2", QStringLiteral("Zobrazení milisekund:"),
        { QStringLiteral("Na setiny"), QStringLiteral("Na tisíciny") }, s.R_typ_milisekundy2);
    spin(g, "S_popis2_size", QStringLiteral("Velikost fontu nadpisů:"), s.S_popis2_size, 12, 200);
    check(g, "ch_popisky2_velikost", QStringLiteral("Stejná jako hodnoty"), s.ch_popisky2_velikost);
    auto *widths = new QGroupBox(QStringLiteral("Šířka sloupců v bodech"));
    outer->addWidget(widths);
    QGridLayout *w = grid(widths);
    check(w, "Ch_AutoSize2", QStringLiteral("Automaticky"), s.Ch_AutoSize2, look);
    // Widths run from 10 to 500 points, the same bounds that optimalWidths clamps to.
    spin(w, "S_sloupec2_Poradi", QStringLiteral("Pořadí:"), s.S_sloupec2_Poradi, 10, 500, {}, look);
    spin(w, "S_sloupec2_Kara", QStringLiteral("Kára:"), s.S_sloupec2_Kara, 10, 500, {}, look);
    spin(w, "S_sloupec2_Jmeno", QStringLiteral("Jméno:"), s.S_sloupec2_Jmeno, 10, 500, {}, look);
    spin(w, "S_sloupec2_Kola", QStringLiteral("Kola:"), s.S_sloupec2_Kola, 10, 500, {}, look);
    spin(w, "S_sloupec2_p_kolo", QStringLiteral("p. Kolo:"), s.S_sloupec2_p_kolo, 10, 500, {}, look);
    spin(w, "S_sloupec2_n_kolo", QStringLiteral("n. Kolo:"), s.S_sloupec2_n_kolo, 10, 500, {}, look);
    spin(w, "S_sloupec2_Ztrata", QStringLiteral("Ztráta:"), s.S_sloupec2_Ztrata, 10, 500, {}, look);
    spin(w, "S_sloupec2_PIT", QStringLiteral("PIT:"), s.S_sloupec2_PIT, 10, 500, {}, look);
    button(w, QStringLiteral("Optimal"), [this] { optimalWidths(); });
    auto *buttons = new QGroupBox;
    outer->addWidget(buttons);
    QGridLayout *b = grid(buttons);
    button(b, QStringLiteral("Font písma a barvy"), [this] { m_windowUi.chooseListFont(2); });
    button(b, QStringLiteral("Refresh"), [this] {
        // Acts only on a window that already exists and is visible; the check covers
        // existingWindow returning null.
        if (WindowMonitorWindow *win = m_windowUi.existingWindow(2); win && win->isVisible()) {
            // Going through the normal state first gives showMaximized a real state change to
            // apply, even when the window was already maximized.
            win->showNormal();
            win->showMaximized();
        }
        // The settings window is brought back to the front afterwards, since the maximized monitor
        // window may cover it.
        raise();
        activateWindow();
    });
    auto *reset = button(b, QStringLiteral("Default"), [this] { resetWindow(2); });
    reset->setToolTip(QStringLiteral("Nastaví výchozí barevné schéma monitoru"));
    reset->setObjectName(QStringLiteral("reset2"));
    outer->addStretch(1);
    return page;
}

void TFMon_Nastav::optimalWidths()
{
    // Nothing changes unless the user answers Yes; No is passed as the default button.
    if (Prompt::question(QStringLiteral("Tato funkce dopočítá optimální rozměry sloupců dle velikosti aktivního okna "
                                        "a přepíše nastavené hodnoty. Opravdu chcete pokračovat ?"),
            QStringLiteral("Dosadit optimální hodnoty ?"), Prompt::Icon::Question,
            Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::No)
        != Prompt::Button::Yes)
        return;
    WindowMonitorWindow *w = m_windowUi.window(2);
    // A hidden window's width is not used; the standard kNormalWidth is assumed instead.
    const int windowWidth = w->isVisible() ? w->width() : WindowMonitorWindow::kNormalWidth;
    WindowMonitor2Settings &s = m_settings.mon2;
    // The width less 10 is split evenly over 8 columns when PIT is on and over 7 when it is off.
    // For example, 810 wide with PIT gives 800/8 = 100; without PIT it gives 800/7 = 114.3, which
    // rounds to 114.
    const int width = int(std::lround((windowWidth - 10) / (s.ch_PIT2 ? 8.0 : 7.0)));
    // Clamped to the spinners' range of 10..500, so a window only 50 wide gives 40/8 = 5, which
    // becomes 10.
    const int v = qBound(10, width, 500);
    // All eight widths get the same value, PIT included, even when the PIT column is off.
    for (int *p : { &s.S_sloupec2_Poradi, &s.S_sloupec2_Kara, &s.S_sloupec2_Jmeno, &s.S_sloupec2_Kola,
             &s.S_sloupec2_p_kolo, &s.S_sloupec2_n_kolo, &s.S_sloupec2_Ztrata, &s.S_sloupec2_PIT })
        *p = v;
    // The settings were written directly rather than through the controls, so the controls are
    // reloaded first; otherwise the spinners would still show the old widths.
    loadControls();
    m_windowUi.applyLook(2);
}
