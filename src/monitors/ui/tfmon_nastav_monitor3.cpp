/*
 * Builds the settings page for the third HTML monitor, the results page, from the
 * MonitorSettingsPages helpers, with each control handed a field of m_settings.html3. Besides
 * frame, colour and font settings, the page has one check box per table column and three buttons
 * that show explanatory text through help. It also has a footer group for the TOP 10 times, which
 * holds its own nested group. The six fonts all go to the html3 section, each under its own key.
 * The last buttons write page 3 at once or restore the defaults through resetHtml(3).
 */
#include "monitors/ui/tfmon_nastav.h"

#include "monitors/htmlmonitors.h"
#include "monitors/ui/tfmon_nastavpages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QWidget>

// The page "Monitor 3" of the monitor settings window: the HTML results page with its TOP 10 footer.

using namespace MonitorSettingsPages;

QWidget *TFMon_Nastav::createMonitor3()
{
    HtmlMonitor3Settings &s = m_settings.html3;
    // One section name serves every font on this page, so the keys alone tell the fonts apart.
    const char *sec = MonitorSettings::kSectionHtml3;
    auto *page = new QWidget;
    QGridLayout *g = grid(page);
    color(g, "col_html_bck3", QStringLiteral("Pozadí:"), s.col_html_bck3);
    check(g, "ch_html_ram3", QStringLiteral("Rám okolo:"), s.ch_html_ram3);
    color(g, "col_html_ramcolor3", QStringLiteral("Barva rámu:"), s.col_html_ramcolor3);
    color(g, "col_html_inside3", QStringLiteral("Pozadí uvnitř rámu:"), s.col_html_inside3);
    spin(g, "s_html_radius3", QStringLiteral("Rádius:"), s.s_html_radius3, 0, 30);
    spin(g, "s_html_tloustka3", QStringLiteral("Tloušťka:"), s.s_html_tloustka3, 0, 10);
    spin(g, "s_html_stin3", QStringLiteral("Stín:"), s.s_html_stin3, 0, 10);
    color(g, "col_html_TimeDate3", QStringLiteral("Hodiny a Datum:"), s.col_html_TimeDate3);
    htmlFont(g, QStringLiteral("Font - záhlaví hlavičky"), s.ZahlaviHead, sec, QStringLiteral("ZahlaviHead"), 3);
    htmlFont(g, QStringLiteral("Font - záhlaví údaje"), s.ZahlaviValues, sec, QStringLiteral("ZahlaviValues"), 3);
    htmlFont(g, QStringLiteral("Font - údaje hlavičky"), s.Head, sec, QStringLiteral("Head"), 3);
    htmlFont(g, QStringLiteral("Font - údaje hodnoty"), s.Values, sec, QStringLiteral("Values"), 3);
    check(g, "Ch_html_cislokary3", QStringLiteral("Číslo káry"), s.Ch_html_cislokary3);
    check(g, "Ch_html_jezdec3", QStringLiteral("Název teamu/Jezdce"), s.Ch_html_jezdec3);
    // Limited to 5..20 characters; this call does not set the default of 8 that the suffix names.
    spin(g, "ed_html3_jezdec_delka", QStringLiteral("- omezit délku na:"), s.ed_html3_jezdec_delka, 5, 20,
        QStringLiteral("znaků (def=8)"));
    // The flag column is shown disabled, so its stored value is displayed but cannot be changed
    // here.
    check(g, "Ch_html_vlajka3", QStringLiteral("Vlajka"), s.Ch_html_vlajka3)->setEnabled(false);
    check(g, "Ch_html_pocetujetychkol3", QStringLiteral("Počet ujetých kol"), s.Ch_html_pocetujetychkol3);
    check(g, "Ch_html_casposlednihokola3", QStringLiteral("Čas posledního kola"), s.Ch_html_casposlednihokola3);
    check(g, "Ch_html_casprvnihoodpocatku3", QStringLiteral("Odstup od průběžného vítěze"),
        s.Ch_html_casprvnihoodpocatku3);
    check(g, "Ch_html_casnejrychlejsihokola3", QStringLiteral("Čas nejrychlejšího kola"),
        s.Ch_html_casnejrychlejsihokola3);
    check(g, "Ch_html_rozdil3", QStringLiteral("Rozdíl"), s.Ch_html_rozdil3);
    check(g, "Ch_html_zmena3", QStringLiteral("Změna"), s.Ch_html_zmena3);
    check(g, "Ch_html_PIT3", QStringLiteral("PIT Stop"), s.Ch_html_PIT3);
    // Explains the simplex and duplex PIT modes and what each colour of the time means; page 6
    // shows the same four colours as a legend.
    auto *pitHelp = button(g, QStringLiteral("?"), [this] {
        help(
            { QStringLiteral("Přidá do monitoru sloupec PIT se zobrazením vjezdu kár. "), QString(),
                QStringLiteral("V režimu simplex (PIT osazen jen vjezdovou rampou) se zobrazí pouze počet zastávek "
                               "v PIT. "),
                QString(),
                QStringLiteral("V režimu duplex (PIT osazen vjezdovou i výjezdovou rampou) se zobrazí počet zastávek "
                               "v PIT (bílou barvou) a za ním časový údaj. "),
                QStringLiteral("Bílý časový údaj znamená, že kára je aktuálně v PIT a čas je pod nastaveným "
                               "minimálním limitem zastávky v PIT. Zelený časový údaj znamená, že kára je v PIT, nebo "
                               "už PIT opustila a čas je, nebo byl nad minimálním limitem. Červený časový údaj "
                               "znamená, že poslední zastávka káry v PIT byla kratší, než nastavený povolený minimální "
                               "čas v PIT. "),
                QStringLiteral("Žlutý údaj znamená chybu příjmu některé z ramp, tedy vjezdové, nebo výjezdové a "
                               "automaticky se doplní čas nula pro takovou zastávku káry v PIT.") },
            QStringLiteral("PIT STOP - vysvětlení funkce      "));
    });
    pitHelp->setToolTip(QStringLiteral("Vysvětlení přepínače: PIT."));
    tie(pitHelp, QStringLiteral("help_PIT3"));
    check(g, "ch_html_nulprujezd3", QStringLiteral("Nulté průjezdy"), s.ch_html_nulprujezd3);
    // Explains what each column of the results table shows, in the same order as the column check
    // boxes above.
    auto *terms = button(g, QStringLiteral("Vysvětlení pojmů"), [this] {
        help({ QStringLiteral("*Pořadí  - Aktuální pořadí káry v závodě."), QString(),
                 QStringLiteral("*Číslo - Číslo káry v závodě"), QString(),
                 QStringLiteral("*Jezdec - Jméno jezdce (pokud je definováno)"), QString(),
                 QStringLiteral("*Kolo - Počet odjetých kol dané káry"), QString(),
                 QStringLiteral("*Čas kola - Čas posledního projetého kola"), QString(),
                 QStringLiteral("* Odstup - Zpoždění za aktuálně prvním jezdcem v pořadí."), QString(),
                 QStringLiteral("* Nej. Kolo - Čas nejrychlejšího kola dané káry. "), QString(),
                 QStringLiteral("*Rozdíl - Rozdíl časů mezi posledním a předposledním kolem u daného jezdce. Zobrazí "
                                "se  zeleně při záporné hodnotě (zrychluje) nebo červeně při kladné hodnotě "
                                "(zpomaluje)."),
                 QString(),
                 QStringLiteral("*Změna - Rozdíl času posledního kola a času posledního kola jezdce jedoucímu před "
                                "ním (rozdíl v čase kola na jezdce jedoucího před ním). Zobrazí se zeleně při záporné "
                                "hodnotě (zrychluje) nebo červeně při kladné hodnotě (zpomaluje)."),
                 QString(), QString() },
            QStringLiteral("Sloupce monitoru - vysvětlení co zobrazují            "));
    });
    terms->setToolTip(QStringLiteral("Zobrazí vysvětlení hodnot sloupců v monitoru."));
    radio(g, "R_html_poradi3", QStringLiteral("Určovat pořadí podle:"),
        { QStringLiteral("Počtu kol a času"), QStringLiteral("Nejrychlejšího kolo") }, s.R_html_poradi3);
    // Explains the two ordering choices of R_html_poradi3 just above it.
    auto *orderHelp = button(g, QStringLiteral("?"), [this] {
        help({ QStringLiteral("Podle počtu kol a času - Při použití této volby se pořadí jezdců určuje jako součet "
                              "odjetých kol a času od startu závodu. ( standardní závod - výchozí volba)."),
                 QString(),
                 QStringLiteral("Nejrychlejšího kolo - Při použité této volby se pořadí určuje podle nejrychlejšího "
                                "odjetého a platného kola. Na počtu odjetých kol tedy nezáleží. V tomto režimu není "
                                "aktivní sloupec \"Změna\". Hodnoty v tomto sloupci jsou potlačeny. ") },
            QStringLiteral("Určení pořadí jezdců - vysvětlení možností            "));
    });
    orderHelp->setToolTip(QStringLiteral("Vysvětlení přepínače: Určení pořadí."));
    radio(g, "R_html_typ_milisekundy3", QStringLiteral("Zobrazení milisekund:"),
        { QStringLiteral("Na setiny"), QStringLiteral("Na tisíciny") }, s.R_html_typ_milisekundy3);
    // The table shows between 5 and 30 rows of results.
    spin(g, "s_html_udaju3", QStringLiteral("Počet řádků (údajů):"), s.s_html_udaju3, 5, 30);
    auto *footer = new QGroupBox(QStringLiteral("Zápatí - zobrazení TOP 10 časů"));
    // The footer box spans all four columns of the next free row of g, and everything added to f
    // lands inside it.
    g->addWidget(footer, nextRow(g), 0, 1, 4);
    QGridLayout *f = grid(footer);
    check(f, "ch_html_zapati3", QStringLiteral("Zobrazovat zápatí"), s.ch_html_zapati3);
    tie(htmlFont(f, QStringLiteral("Font - hlavičky"), s.ZapatiHead, sec, QStringLiteral("ZapatiHead"), 3),
        QStringLiteral("font_ZapatiHead3"));
    tie(htmlFont(f, QStringLiteral("Font - údaje"), s.ZapatiValues, sec, QStringLiteral("ZapatiValues"), 3),
        QStringLiteral("font_ZapatiValues3"));
    // Footer lines change every 2 to 60 seconds, and each line holds 1 to 5 entries.
    spin(f, "s_html_zap_refresh3", QStringLiteral("Změna řádků po (s):"), s.s_html_zap_refresh3, 2, 60);
    spin(f, "s_html_zap_pocet_udaju3", QStringLiteral("Počet údajů na řádku:"), s.s_html_zap_pocet_udaju3, 1, 5);
    auto *extra = new QGroupBox(QStringLiteral("Kromě jména, káry a času zobrazovat i:"));
    tie(extra, QStringLiteral("group_zapati3"));
    // Nested inside the footer, so the two check boxes added to x sit within it.
    f->addWidget(extra, nextRow(f), 0, 1, 4);
    QGridLayout *x = grid(extra);
    check(x, "ch_html_top10_datum3", QStringLiteral("Datum"), s.ch_html_top10_datum3);
    check(x, "ch_html_top10_cislozavodu3", QStringLiteral("Číslo závodu"), s.ch_html_top10_cislozavodu3);
    // Added to f rather than x, so the ID colour sits in the footer below the nested group, not
    // inside it.
    color(f, "col_html_ID_zapati3", QStringLiteral("Barva ID:"), s.col_html_ID_zapati3);
    // Back on g, so the file name and the rows after it come below the whole footer.
    text(g, "ed_html_file3", QStringLiteral("Ukládat soubor jako:  "), s.ed_html_file3, QStringLiteral(".html"));
    spin(g, "S_Html_Obnoveni3", QStringLiteral("Automatické obnovení stránky prohlížeče po: "), s.S_Html_Obnoveni3, 1,
        10, QStringLiteral("(sekund)"));
    check(g, "ch_title3", QStringLiteral("Zobrazení pruhu okna"), s.ch_title3);
    check(g, "ch_ext_mon_maximize3", QStringLiteral("Po aktivaci maximalizovat okno"), s.ch_ext_mon_maximize3);
    // Writes page 3 with the current values, as a test view.
    button(g, QStringLiteral("Generuj soubor (test zobrazení)"), [this] { m_html.writePage(3); });
    auto *reset = button(g, QStringLiteral("Původní hodnoty"), [this] { resetHtml(3); });
    reset->setToolTip(QStringLiteral("Výchozí hodnoty barev a fontů."));
    // The object name carries the monitor number, as on the other pages, so the button can be
    // looked up by name.
    reset->setObjectName(QStringLiteral("reset3"));
    return page;
}
