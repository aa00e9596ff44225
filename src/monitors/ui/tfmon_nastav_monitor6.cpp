/*
 * Builds the settings page for the sixth monitor, the HTML PIT board, from the
 * MonitorSettingsPages helpers, with each control handed a field of m_settings.html6. The frame
 * settings sit in a group box that spans the grid. Column captions and switches for the second and
 * third columns follow, then a colour legend drawn with plain labels that store no setting. Both
 * fonts share the html6 section, and the last buttons write page 6 at once or restore the defaults
 * through resetHtml(6).
 */
#include "monitors/ui/tfmon_nastav.h"

#include "monitors/htmlmonitors.h"
#include "monitors/ui/tfmon_nastavpages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

// The page "Monitor 6" of the monitor settings window: the HTML PIT board.

using namespace MonitorSettingsPages;

QWidget *TFMon_Nastav::createMonitor6()
{
    HtmlMonitor6Settings &s = m_settings.html6;
    const char *sec = MonitorSettings::kSectionHtml6;
    auto *page = new QWidget;
    QGridLayout *g = grid(page);
    check(g, "ch_title6", QStringLiteral("Zobrazení pruhu okna"), s.ch_title6);
    check(g, "ch_ext_mon_maximize6", QStringLiteral("Po aktivaci maximalizovat okno"), s.ch_ext_mon_maximize6);
    color(g, "col_html_bck6", QStringLiteral("Pozadí:"), s.col_html_bck6);
    auto *frame = new QGroupBox(QStringLiteral(" Rám okolo sloupců"));
    // Spans all four columns of the next free row, and the six frame controls below go inside it.
    g->addWidget(frame, nextRow(g), 0, 1, 4);
    QGridLayout *f = grid(frame);
    check(f, "ch_html_ram6", QStringLiteral("Zapnout ( doporučeno )"), s.ch_html_ram6);
    color(f, "col_html_ramcolor6", QStringLiteral("Barva linky:"), s.col_html_ramcolor6);
    color(f, "col_html_inside6", QStringLiteral("Pozadí uvnitř bloku:"), s.col_html_inside6);
    spin(f, "s_html_radius6", QStringLiteral("Rádius:"), s.s_html_radius6, 0, 30);
    spin(f, "s_html_tloustka6", QStringLiteral("Tloušťka:"), s.s_html_tloustka6, 0, 10);
    spin(f, "s_html_stin6", QStringLiteral("Stín:"), s.s_html_stin6, 0, 10);
    // After the car leaves, the time spent in PIT stays on the board for 5 to 120 seconds.
    spin(g, "ed_html_after_PITOut_time6", QStringLiteral("Po výjezdu zobrazit dobu v PIT po dobu:"),
        s.ed_html_after_PITOut_time6, 5, 120, QStringLiteral("(sekund)"));
    text(g, "ed_html_name_firstcol6", QStringLiteral("Název prvního sloupce:"), s.ed_html_name_firstcol6);
    check(g, "ch_column_PIT6", QStringLiteral("2. PIT"), s.ch_column_PIT6);
    // The second column has one caption for simplex mode and another for duplex mode.
    text(g, "ed_html_name_secondcol_simplex6", QStringLiteral("Text simplex:"), s.ed_html_name_secondcol_simplex6);
    text(g, "ed_html_name_secondcol_duplex6", QStringLiteral("Text duplex:"), s.ed_html_name_secondcol_duplex6);
    check(g, "ch_column_times6", QStringLiteral("3. Časy v duplex režimu"), s.ch_column_times6);
    text(g, "ed_html_name_thirdcol_duplex6", QStringLiteral("Text:"), s.ed_html_name_thirdcol_duplex6);
    // The colours of column 3 explained.
    const QList<QPair<QString, QString>> legend
        = { { QStringLiteral("white"), QStringLiteral("Kára v PIT, čas je pod limitem") },
              { QStringLiteral("lime"), QStringLiteral("Kára v PIT,nebo vyjela,čas je/byl nad limitem ") },
              { QStringLiteral("red"), QStringLiteral("Doba strávená v PIT byla pod minimálním limitem") },
              { QStringLiteral("yellow"), QStringLiteral("Chybná zastávka v PIT (chybí čas vjezdu nebo výjezdu)") } };
    for (const auto &[colour, caption] : legend) {
        // One row per entry, which the swatch and its caption share.
        const int row = nextRow(g);
        auto *sample = new QLabel;
        sample->setFixedSize(40, 16);
        // The colour name goes straight into the style sheet, e.g. red gives background: red; the
        // grey border keeps the white swatch visible.
        sample->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid gray; }").arg(colour));
        g->addWidget(sample, row, 0, Qt::AlignRight);
        // The caption spans columns 1 to 3, beside the swatch in column 0.
        g->addWidget(new QLabel(caption), row, 1, 1, 3);
    }
    text(g, "ed_html_file6", QStringLiteral("Ukládat soubor jako:  "), s.ed_html_file6, QStringLiteral(".html"));
    spin(g, "S_Html_Obnoveni6", QStringLiteral("Automatické obnovení stránky prohlížeče po: "), s.S_Html_Obnoveni6, 1,
        10, QStringLiteral("(sekund)"));
    htmlFont(g, QStringLiteral("Nastavení Fontu pro hlavičky"), s.Head, sec, QStringLiteral("Head"), 6);
    htmlFont(g, QStringLiteral("Nastavení Fontu pro hodnoty"), s.Values, sec, QStringLiteral("Values"), 6);
    // Writes page 6 with the current values, as a test view.
    button(g, QStringLiteral("Generuj soubor (test zobrazení)"), [this] { m_html.writePage(6); });
    auto *reset = button(g, QStringLiteral("Obnovit původní hodnoty"), [this] { resetHtml(6); });
    reset->setToolTip(QStringLiteral("Výchozí hodnoty barev a fontů."));
    reset->setObjectName(QStringLiteral("reset6"));
    return page;
}
