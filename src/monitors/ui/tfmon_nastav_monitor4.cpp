/*
 * Builds the settings page for the fourth monitor, the window listing passes over the ramp, inside
 * one group box with a stretch below it. Most controls only take a field of m_settings.mon4. The
 * background colour and the first column's width also act on the open window, and the Test button
 * asks m_windows for a test display. Font choice goes through m_windowUi, and the defaults come
 * back through resetWindow(4).
 */
#include "monitors/ui/tfmon_nastav.h"

#include "common/prompt.h"
#include "monitors/ui/tfmon_nastavpages.h"
#include "monitors/ui/windowmonitorsui.h"
#include "monitors/windowmonitors.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

// The page "Monitor 4" of the monitor settings window: the window of the passes over the ramp.

using namespace MonitorSettingsPages;

QWidget *TFMon_Nastav::createMonitor4()
{
    WindowMonitor4Settings &s = m_settings.mon4;
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    auto *box = new QGroupBox(QStringLiteral("Nastavení pro Monitor č.4"));
    outer->addWidget(box);
    QGridLayout *g = grid(box);
    const auto look = [this] { m_windowUi.applyLook(4); };
    check(g, "ch_title4", QStringLiteral("Zobrazení pruhu okna"), s.ch_title4);
    check(g, "ch_ext_mon_maximize4", QStringLiteral("Po aktivaci maximalizovat okno"), s.ch_ext_mon_maximize4);
    // applyLook(4) runs after the condition in every case, so the look is updated even when the
    // list is not refilled.
    color(g, "col_bck4", QStringLiteral("Pozadí:"), s.col_bck4, [this] {
        // The list shows the new background at once (unless it shows the end of a race).
        if (!m_settings.mon4.Ch_ukonceni4 || m_windows.background4() != m_settings.mon4.col_end4)
            m_windows.fillMonitor4();
        m_windowUi.applyLook(4);
    });
    check(g, "Ch_popis4", QStringLiteral("Zobrazovat popisky sloupců"), s.Ch_popis4);
    color(g, "col_head4", QStringLiteral("Barva popisků:"), s.col_head4);
    spin(g, "S_popis4_size", QStringLiteral("Velikost fontu popisků:"), s.S_popis4_size, 12, 200);
    // Puts 0 to 5 blank lines above the list.
    spin(g, "S_okraj4", QStringLiteral("Odřádkování od horního okraje (0-5):"), s.S_okraj4, 0, 5);
    check(g, "Ch_ukonceni4", QStringLiteral("Signalizova ukončení závodu"), s.Ch_ukonceni4);
    color(g, "col_end4", QStringLiteral("Barva ukončení závodu:"), s.col_end4);
    // The first column takes 20 to 50 percent of the width; it is the only spinner on this page
    // that re-applies the look.
    spin(g, "S_sloupec4_1", QStringLiteral("Šířka prvního sloupce s číslem káry:"), s.S_sloupec4_1, 20, 50,
        QStringLiteral("%"), look);
    radio(g, "R_poradi4", QStringLiteral("Průjezdy zobrazovat v pořadí:"),
        { QStringLiteral("Sestupně (poslední průjezd nahoře)"), QStringLiteral("Vzestupně (poslední průjezd dole)") },
        s.R_poradi4);
    // The monitor shows between 2 and 10 rows.
    spin(g, "S_udaju4", QStringLiteral("Počet údajů (řádků) na monitoru (2-10):"), s.S_udaju4, 2, 10);
    radio(g, "R_zpusob4", QStringLiteral("Jak zobrazovat průjezdy:"),
        { QStringLiteral("Zobrazit všechny tak jak jdou po sobě"),
            QStringLiteral("Kumulovat (od každé káry jen poslední)  ") },
        s.R_zpusob4);
    radio(g, "R_typ_milisekundy4", QStringLiteral("Zobrazení milisekund:"),
        { QStringLiteral("Na setiny"), QStringLiteral("Na tisíciny") }, s.R_typ_milisekundy4);
    button(g, QStringLiteral("Písmo"), [this] { m_windowUi.chooseListFont(4); });
    button(g, QStringLiteral("Test"), [this] {
        // An empty string means the test ran; any other text is the reason it was refused and is
        // shown as a warning.
        const QString refusal = m_windows.testMonitor4();
        if (!refusal.isEmpty())
            Prompt::message(refusal, QStringLiteral("Test zobrazení"), Prompt::Icon::Warning);
    });
    auto *reset = button(g, QStringLiteral("Výchozí nastavení"), [this] { resetWindow(4); });
    reset->setToolTip(QStringLiteral("Nastaví výchozí barevné schéma monitoru"));
    reset->setObjectName(QStringLiteral("reset4"));
    outer->addStretch(1);
    return page;
}
