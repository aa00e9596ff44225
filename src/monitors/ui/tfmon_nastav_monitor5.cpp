/*
 * Builds the settings page for the fifth monitor, the window showing the races' state, and handles
 * the two advert buttons. One group box holds the general settings, nested boxes for the top line
 * and for the left and right panels, and the advert controls. Size and colour settings that change
 * the window's appearance get the look callback, which calls applyLook(5). editAdvert and
 * chooseAdvertFont are wired to the two buttons at the bottom.
 */
#include "monitors/ui/tfmon_nastav.h"

#include "monitors/ui/tf_reklama5.h"
#include "monitors/ui/tfmon_nastavpages.h"
#include "monitors/ui/windowmonitorsui.h"
#include "monitors/windowmonitors.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

// The page "Monitor 5" of the monitor settings window: the window of the races' state, its advert lines and their font.

using namespace MonitorSettingsPages;

QWidget *TFMon_Nastav::createMonitor5()
{
    WindowMonitor5Settings &s = m_settings.mon5;
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    auto *box = new QGroupBox(QStringLiteral("Nastavení pro Monitor č.5"));
    outer->addWidget(box);
    QGridLayout *g = grid(box);
    const auto look = [this] { m_windowUi.applyLook(5); };
    check(g, "ch_title5", QStringLiteral("Zobrazení pruhu okna"), s.ch_title5);
    check(g, "ch_ext_mon_maximize5", QStringLiteral("Po aktivaci maximalizovat okno"), s.ch_ext_mon_maximize5);
    color(g, "col_bck5", QStringLiteral("Barva pozadí:"), s.col_bck5, look);
    // The gap between races is 10 to 600 seconds, as the suffix says.
    spin(g, "s_prodleva5", QStringLiteral("Časová mezera mezi závody:"), s.s_prodleva5, 10, 600,
        QStringLiteral("sec. (max. 600)"));
    // The first option counts down to the next change; the second shows the clock time at which
    // the change happens.
    radio(g, "R_timelogic5", QStringLiteral("Logika zobrazovaného času na panelech"),
        { QStringLiteral("Zobrazovat hodnoty  \"za\" jakou dobu nastane změna    ( příklad: další závod začne za "
                         "00:05:20 )"),
            QStringLiteral("Zobrazovat hodnoty  \"v \" kolik hodin nastane změna     ( příklad: další závod začne v "
                           "19:05:30 )") },
        s.R_timelogic5);
    check(g, "ch_roundtime_M5", QStringLiteral("Čas zahájení budoucího závodu zaokrouhlit na celé minuty."),
        s.ch_roundtime_M5);
    auto *top = new QGroupBox(QStringLiteral("Vrchní řádek"));
    // Spans all four columns of the next free row of g; the panel box below does the same.
    g->addWidget(top, nextRow(g), 0, 1, 4);
    QGridLayout *t = grid(top);
    spin(t, "S_TOP_radek_size5", QStringLiteral("Výška řádku:"), s.S_TOP_radek_size5, 10, 50, {}, look);
    check(t, "ch_caszavoduzobrazeni5", QStringLiteral("Zobrazit čas běžícího závodu v rohu"), s.ch_caszavoduzobrazeni5);
    color(t, "col_TOP_number5", QStringLiteral("Barva času závodu:"), s.col_TOP_number5, look);
    spin(
        t, "S_TOP_number_size5", QStringLiteral("Velikost písma času závodu:"), s.S_TOP_number_size5, 10, 30, {}, look);
    color(t, "col_TOP_time5", QStringLiteral("Barva hodin a data:"), s.col_TOP_time5, look);
    spin(t, "S_TOP_time_size5", QStringLiteral("Velikost písma hodin a data:"), s.S_TOP_time_size5, 10, 30, {}, look);
    check(t, "ch_datum5", QStringLiteral("Zobrazovat datum"), s.ch_datum5);
    auto *body = new QGroupBox(QStringLiteral("Levý a pravý panel  "));
    g->addWidget(body, nextRow(g), 0, 1, 4);
    QGridLayout *b = grid(body);
    spin(b, "S_BODY_radek_size5", QStringLiteral("Výška řádku:"), s.S_BODY_radek_size5, 10, 150, {}, look);
    color(b, "col_BODY_L5", QStringLiteral("Barva písma levého panelu:"), s.col_BODY_L5, look);
    color(b, "col_BODY_R5", QStringLiteral("Barva písma pravého panelu:"), s.col_BODY_R5, look);
    spin(b, "S_BODY_TEXT_size5", QStringLiteral("Velikost písma popisků:"), s.S_BODY_TEXT_size5, 10, 120, {}, look);
    spin(b, "S_BODY_DIGIT_size5", QStringLiteral("Velikost číslic čísla závodu:"), s.S_BODY_DIGIT_size5, 10, 150, {},
        look);
    check(g, "ch_reklama5", QStringLiteral("Zobrazovat reklamu"), s.ch_reklama5);
    // Advert lines switch every 4 to 99 seconds.
    spin(g, "s_prehoz_mon5", QStringLiteral("Přepínat řádky po:"), s.s_prehoz_mon5, 4, 99,
        QStringLiteral("sec.(max.99)"));
    tie(button(g, QStringLiteral("Editovat řádky reklamy"), [this] { editAdvert(); }), QStringLiteral("edit_reklama5"));
    tie(button(g, QStringLiteral("Písmo a barva reklamy"), [this] { chooseAdvertFont(); }),
        QStringLiteral("font_reklama5"));
    outer->addStretch(1);
    return page;
}

void TFMon_Nastav::editAdvert()
{
    // The editor is a modal dialog on the advert file at m_advertPath, and exec blocks until it
    // closes.
    TF_reklama5 editor(m_advertPath, this);
    // Only an accepted dialog makes m_windows reload the advert; on cancel the window keeps what
    // it had.
    if (editor.exec() == QDialog::Accepted)
        m_windows.loadAdvert();
}

void TFMon_Nastav::chooseAdvertFont()
{
    // The chooser gets a copy, so a cancelled choice leaves the stored font untouched.
    MonitorFont f = m_settings.mon5.font_reklama5;
    if (!m_fontChooser(f, this))
        return;
    // The font is stored only after a confirmed choice and is then applied to the window at once.
    m_settings.mon5.font_reklama5 = f;
    m_windowUi.applyLook(5);
}
