/*
 * Builds the settings page for the first HTML monitor from the MonitorSettingsPages helpers. Each
 * control is handed a field of m_settings.html1 by reference and an object name, and spinners also
 * get a minimum and a maximum. The last two buttons either ask m_html to write page 1 at once or
 * restore the defaults through resetHtml(1).
 */
#include "monitors/ui/tfmon_nastav.h"

#include "monitors/htmlmonitors.h"
#include "monitors/ui/tfmon_nastavpages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QWidget>

// The page "Monitor 1" of the monitor settings window: the HTML page of the race's progress.

using namespace MonitorSettingsPages;

QWidget *TFMon_Nastav::createMonitor1()
{
    // s is a reference, so the controls below work on the settings held in m_settings rather than
    // on a copy.
    HtmlMonitor1Settings &s = m_settings.html1;
    auto *page = new QWidget;
    QGridLayout *g = grid(page);
    color(g, "col_html_bck1", QStringLiteral("Pozadí:"), s.col_html_bck1);
    check(g, "ch_html_ram1", QStringLiteral("Rám okolo:"), s.ch_html_ram1);
    color(g, "col_html_ramcolor1", QStringLiteral("Barva rámu:"), s.col_html_ramcolor1);
    color(g, "col_html_inside1", QStringLiteral("Pozadí uvnitř rámu:"), s.col_html_inside1);
    spin(g, "s_html_radius1", QStringLiteral("Rádius:"), s.s_html_radius1, 0, 30);
    spin(g, "s_html_tloustka1", QStringLiteral("Tloušťka:"), s.s_html_tloustka1, 0, 10);
    spin(g, "s_html_stin1", QStringLiteral("Stín:"), s.s_html_stin1, 0, 10);
    check(g, "Ch_html_jezdec1", QStringLiteral("Zobrazit sloupec s názvem teamu/Jezdce"), s.Ch_html_jezdec1);
    // The name length is limited to 5..20 characters; this call does not set the default of 8 that
    // the suffix names.
    spin(g, "ed_html1_jezdecdelka", QStringLiteral("Omezit délku názvu na:"), s.ed_html1_jezdecdelka, 5, 20,
        QStringLiteral("znaků (def=8)"));
    check(g, "ch_html_nulprujezd1", QStringLiteral("Zobrazovat káry při nultém průjezdu"), s.ch_html_nulprujezd1);
    radio(g, "R_html_typ_sort1", QStringLiteral("Ztrátu na prvního a celkové pořadí určovat dle:"),
        { QStringLiteral("Rozdílu času v nejrychlejším kole"),
            QStringLiteral("Rozdílu kol a času v celém závodě bez nultých kol") },
        s.R_html_typ_sort1);
    radio(g, "R_html_typ_milisekundy1", QStringLiteral("Zobrazení milisekund:"),
        { QStringLiteral("Na setiny"), QStringLiteral("Na tisíciny") }, s.R_html_typ_milisekundy1);
    text(g, "ed_html_file1", QStringLiteral("Ukládat soubor jako:  "), s.ed_html_file1, QStringLiteral(".html"));
    spin(g, "S_Html_Obnoveni1", QStringLiteral("Automatické obnovení stránky prohlížeče po: "), s.S_Html_Obnoveni1, 1,
        10, QStringLiteral("(sekund)"));
    check(g, "ch_title1", QStringLiteral("Zobrazení pruhu okna"), s.ch_title1);
    check(g, "ch_ext_mon_maximize1", QStringLiteral("Po aktivaci maximalizovat okno"), s.ch_ext_mon_maximize1);
    // Both fonts are stored in the html1 section and told apart by the keys Head and Values; the
    // trailing 1 picks the monitor.
    htmlFont(g, QStringLiteral("Font - hlavičky"), s.Head, MonitorSettings::kSectionHtml1, QStringLiteral("Head"), 1);
    htmlFont(g, QStringLiteral("Font - údaje"), s.Values, MonitorSettings::kSectionHtml1, QStringLiteral("Values"), 1);
    // Writes the page with the values the controls hold now, so the output can be checked without
    // a race running.
    button(g, QStringLiteral("Generuj soubor (test zobrazení)"), [this] { m_html.writePage(1); });
    auto *reset = button(g, QStringLiteral("Původní hodnoty"), [this] { resetHtml(1); });
    // The object name carries the monitor number, as on the other pages, so the button can be
    // looked up by name.
    reset->setObjectName(QStringLiteral("reset1"));
    return page;
}
