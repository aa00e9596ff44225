#include "monitors/ui/tfmon_nastav.h"

#include "common/prompt.h"
#include "monitors/htmlmonitors.h"
#include "monitors/ui/htmlmonitorsui.h"
#include "monitors/ui/htmlmonitorwindow.h"
#include "monitors/ui/tf_reklama5.h"
#include "monitors/ui/windowmonitorsui.h"
#include "monitors/ui/windowmonitorwindow.h"
#include "monitors/windowmonitors.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kQuestionHtml
    = QStringLiteral("Tato volba zruší veškeré uživatelské nastavení Monitoru a dosadí výchozí.\rChcete pokračovat ?");
const QString kQuestionWindow = QStringLiteral("Tato volba zruší veškeré uživatelské nastavení Monitoru a dosadí "
                                               "výchozí, včetně pozice a rozměrů okna\rChcete pokračovat ?");

QColor qcolor(int bgr)
{
    return QColor(MonitorColor::red(bgr), MonitorColor::green(bgr), MonitorColor::blue(bgr));
}

bool chooseColorWithDialog(int &bgr, QWidget *parent)
{
    const QColor c = QColorDialog::getColor(qcolor(bgr), parent, QStringLiteral("Barva"));
    if (!c.isValid())
        return false;
    bgr = c.red() | (c.green() << 8) | (c.blue() << 16);
    return true;
}

bool chooseFontWithDialog(MonitorFont &font, QWidget *parent)
{
    QFont q(font.name, font.size);
    q.setBold(font.bold());
    q.setItalic(font.italic());
    q.setUnderline(font.style & MonitorFont::Underline);
    q.setStrikeOut(font.style & MonitorFont::StrikeOut);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, q, parent, QStringLiteral("Písmo"));
    if (!ok)
        return false;
    int color = font.color;
    chooseColorWithDialog(color, parent);
    font.name = chosen.family();
    if (chosen.pointSize() > 0)
        font.size = chosen.pointSize();
    font.style = (chosen.bold() ? MonitorFont::Bold : 0) | (chosen.italic() ? MonitorFont::Italic : 0)
        | (chosen.underline() ? MonitorFont::Underline : 0) | (chosen.strikeOut() ? MonitorFont::StrikeOut : 0);
    font.color = color;
    return true;
}

QGridLayout *grid(QWidget *parent)
{
    auto *g = new QGridLayout(parent);
    g->setColumnStretch(3, 1);
    return g;
}

int nextRow(QGridLayout *g)
{
    return g->rowCount();
}

} // namespace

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
    , m_colorChooser(chooseColorWithDialog)
    , m_fontChooser(chooseFontWithDialog)
{
    setObjectName(QStringLiteral("TFMon_Nastav"));
    setWindowTitle(QStringLiteral("Nastavení externích monitorů"));
    createPages();
    loadControls();
    resize(1000, 780);
}

void TFMon_Nastav::createPages()
{
    m_pages = new QTabWidget(this);
    const QList<QWidget *> pages = { createMonitor1(), createMonitor2(), createMonitor3(), createMonitor4(),
        createMonitor5(), createMonitor6() };
    for (int i = 0; i < pages.size(); ++i) {
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setWidget(pages[i]);
        m_pages->addTab(scroll, QStringLiteral("Monitor %1").arg(i + 1));
    }
    m_pages->setCurrentIndex(2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    QWidget *lower = createLowerPanel();
    lower->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(lower);
}

// --- bound controls -----------------------------------------------------------------------

void TFMon_Nastav::tie(QWidget *w, const QString &key)
{
    w->setObjectName(key);
    m_controls.insert(key, w);
}

QWidget *TFMon_Nastav::control(const QString &key) const
{
    return m_controls.value(key);
}

QCheckBox *TFMon_Nastav::check(
    QGridLayout *g, const QString &key, const QString &caption, bool &value, std::function<void()> changed)
{
    auto *c = new QCheckBox(caption);
    tie(c, key);
    g->addWidget(c, nextRow(g), 0, 1, 4);
    m_loaders << [c, &value] { c->setChecked(value); };
    connect(c, &QCheckBox::toggled, this, [this, &value, changed](bool on) {
        if (m_loading)
            return;
        value = on;
        if (changed)
            changed();
        updateVisibility();
    });
    return c;
}

QWidget *TFMon_Nastav::spin(QGridLayout *g, const QString &key, const QString &caption, int &value, int min, int max,
    const QString &suffix, std::function<void()> changed)
{
    const int row = nextRow(g);
    auto *label = new QLabel(caption);
    auto *s = new QSpinBox;
    s->setRange(min, max);
    tie(s, key);
    label->setBuddy(s);
    g->addWidget(label, row, 0);
    g->addWidget(s, row, 1);
    QList<QWidget *> labels { label };
    if (!suffix.isEmpty()) {
        auto *after = new QLabel(suffix);
        g->addWidget(after, row, 2);
        labels << after;
    }
    m_labels.insert(s, labels);
    m_loaders << [s, &value] { s->setValue(value); };
    connect(s, &QSpinBox::valueChanged, this, [this, &value, changed](int v) {
        if (m_loading)
            return;
        value = v;
        if (changed)
            changed();
    });
    return s;
}

QWidget *TFMon_Nastav::color(
    QGridLayout *g, const QString &key, const QString &caption, int &value, std::function<void()> changed)
{
    const int row = nextRow(g);
    auto *label = new QLabel(caption);
    auto *b = new QPushButton;
    b->setFixedWidth(80);
    tie(b, key);
    g->addWidget(label, row, 0);
    g->addWidget(b, row, 1);
    m_labels.insert(b, { label });
    const auto paint = [b, &value] {
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; }").arg(qcolor(value).name()));
    };
    m_loaders << paint;
    connect(b, &QPushButton::clicked, this, [this, &value, changed, paint] {
        int v = value;
        if (!m_colorChooser(v, this))
            return;
        value = v;
        paint();
        if (changed)
            changed();
    });
    return b;
}

QGroupBox *TFMon_Nastav::radio(
    QGridLayout *g, const QString &key, const QString &caption, const QStringList &items, int &value)
{
    auto *box = new QGroupBox(caption);
    tie(box, key);
    auto *layout = new QVBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items[i]);
        group->addButton(r, i);
        layout->addWidget(r);
    }
    g->addWidget(box, nextRow(g), 0, 1, 4);
    m_loaders << [group, &value] {
        if (QAbstractButton *b = group->button(value))
            b->setChecked(true);
    };
    connect(group, &QButtonGroup::idToggled, this, [this, &value](int id, bool on) {
        if (m_loading || !on)
            return;
        value = id;
        updateVisibility();
    });
    return box;
}

QWidget *TFMon_Nastav::combo(
    QGridLayout *g, const QString &key, const QString &caption, const QStringList &items, int &value)
{
    const int row = nextRow(g);
    auto *label = new QLabel(caption);
    auto *c = new QComboBox;
    c->addItems(items);
    tie(c, key);
    g->addWidget(label, row, 0);
    g->addWidget(c, row, 1);
    m_labels.insert(c, { label });
    m_loaders << [c, &value] { c->setCurrentIndex(value); };
    connect(c, &QComboBox::currentIndexChanged, this, [this, &value](int i) {
        if (!m_loading && i >= 0)
            value = i;
    });
    return c;
}

QWidget *TFMon_Nastav::text(
    QGridLayout *g, const QString &key, const QString &caption, QString &value, const QString &suffix)
{
    const int row = nextRow(g);
    auto *label = new QLabel(caption);
    auto *e = new QLineEdit;
    tie(e, key);
    g->addWidget(label, row, 0);
    g->addWidget(e, row, 1);
    QList<QWidget *> labels { label };
    if (!suffix.isEmpty()) {
        auto *after = new QLabel(suffix);
        g->addWidget(after, row, 2);
        labels << after;
    }
    m_labels.insert(e, labels);
    m_loaders << [e, &value] { e->setText(value); };
    connect(e, &QLineEdit::textEdited, this, [&value](const QString &t) { value = t; });
    return e;
}

QAbstractButton *TFMon_Nastav::htmlFont(
    QGridLayout *g, const QString &caption, MonitorFont &font, const char *section, const QString &prefix, int monitor)
{
    return button(g, caption, [this, &font, section, prefix, monitor] {
        MonitorFont f = font;
        if (!m_fontChooser(f, this))
            return;
        font = f;
        QString error;
        if (!SaveMonitorFont(m_iniPath, prefix, f, QString::fromLatin1(section), &error))
            Prompt::message(QStringLiteral("Písmo se nepodařilo uložit: ") + error,
                QStringLiteral("Nastavení externích monitorů"), Prompt::Icon::Error);
        if (m_html.isActive(monitor))
            m_html.writePage(monitor);
    });
}

QAbstractButton *TFMon_Nastav::button(QGridLayout *g, const QString &caption, std::function<void()> clicked, int column)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(caption);
    g->addWidget(b, column == 0 ? nextRow(g) : g->rowCount() - 1, column);
    connect(b, &QPushButton::clicked, this, [clicked] { clicked(); });
    return b;
}

void TFMon_Nastav::loadControls()
{
    m_loading = true;
    for (const auto &load : std::as_const(m_loaders))
        load();
    m_loading = false;
    updateVisibility();
}

// --- pages --------------------------------------------------------------------------------

QWidget *TFMon_Nastav::createMonitor1()
{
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
    htmlFont(g, QStringLiteral("Font - hlavičky"), s.Head, MonitorSettings::kSectionHtml1, QStringLiteral("Head"), 1);
    htmlFont(g, QStringLiteral("Font - údaje"), s.Values, MonitorSettings::kSectionHtml1, QStringLiteral("Values"), 1);
    button(g, QStringLiteral("Generuj soubor (test zobrazení)"), [this] { m_html.writePage(1); });
    auto *reset = button(g, QStringLiteral("Původní hodnoty"), [this] { resetHtml(1); });
    reset->setObjectName(QStringLiteral("reset1"));
    return page;
}

QWidget *TFMon_Nastav::createMonitor2()
{
    WindowMonitor2Settings &s = m_settings.mon2;
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    auto *box = new QGroupBox(QStringLiteral("Nastavení pro Monitor č.2"));
    outer->addWidget(box);
    QGridLayout *g = grid(box);
    const auto look = [this] { m_windowUi.applyLook(2); };
    color(g, "col_bck2", QStringLiteral("Pozadí:"), s.col_bck2, look);
    color(g, "col_head2", QStringLiteral("Barva popisů:"), s.col_head2);
    check(g, "ch_title2", QStringLiteral("Zobrazení pruhu okna"), s.ch_title2);
    check(g, "ch_ext_mon_maximize2", QStringLiteral("Po aktivaci maximalizovat okno"), s.ch_ext_mon_maximize2);
    check(g, "ch_jezdec2", QStringLiteral("Zobrazit sloupec s názvem teamu/Jezdce"), s.ch_jezdec2);
    spin(g, "ed_jezdec2_delka", QStringLiteral("Omezit délku názvu na:"), s.ed_jezdec2_delka, 5, 20,
        QStringLiteral("znaků (def=8)"));
    check(g, "ch_nulprujezd2", QStringLiteral("Zobrazovat káry při nultém průjezdu"), s.ch_nulprujezd2);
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
        if (WindowMonitorWindow *win = m_windowUi.existingWindow(2); win && win->isVisible()) {
            win->showNormal();
            win->showMaximized();
        }
        raise();
        activateWindow();
    });
    auto *reset = button(b, QStringLiteral("Default"), [this] { resetWindow(2); });
    reset->setToolTip(QStringLiteral("Nastaví výchozí barevné schéma monitoru"));
    reset->setObjectName(QStringLiteral("reset2"));
    outer->addStretch(1);
    return page;
}

QWidget *TFMon_Nastav::createMonitor3()
{
    HtmlMonitor3Settings &s = m_settings.html3;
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
    spin(g, "ed_html3_jezdec_delka", QStringLiteral("- omezit délku na:"), s.ed_html3_jezdec_delka, 5, 20,
        QStringLiteral("znaků (def=8)"));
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
    spin(g, "s_html_udaju3", QStringLiteral("Počet řádků (údajů):"), s.s_html_udaju3, 5, 30);
    auto *footer = new QGroupBox(QStringLiteral("Zápatí - zobrazení TOP 10 časů"));
    g->addWidget(footer, nextRow(g), 0, 1, 4);
    QGridLayout *f = grid(footer);
    check(f, "ch_html_zapati3", QStringLiteral("Zobrazovat zápatí"), s.ch_html_zapati3);
    tie(htmlFont(f, QStringLiteral("Font - hlavičky"), s.ZapatiHead, sec, QStringLiteral("ZapatiHead"), 3),
        QStringLiteral("font_ZapatiHead3"));
    tie(htmlFont(f, QStringLiteral("Font - údaje"), s.ZapatiValues, sec, QStringLiteral("ZapatiValues"), 3),
        QStringLiteral("font_ZapatiValues3"));
    spin(f, "s_html_zap_refresh3", QStringLiteral("Změna řádků po (s):"), s.s_html_zap_refresh3, 2, 60);
    spin(f, "s_html_zap_pocet_udaju3", QStringLiteral("Počet údajů na řádku:"), s.s_html_zap_pocet_udaju3, 1, 5);
    auto *extra = new QGroupBox(QStringLiteral("Kromě jména, káry a času zobrazovat i:"));
    tie(extra, QStringLiteral("group_zapati3"));
    f->addWidget(extra, nextRow(f), 0, 1, 4);
    QGridLayout *x = grid(extra);
    check(x, "ch_html_top10_datum3", QStringLiteral("Datum"), s.ch_html_top10_datum3);
    check(x, "ch_html_top10_cislozavodu3", QStringLiteral("Číslo závodu"), s.ch_html_top10_cislozavodu3);
    color(f, "col_html_ID_zapati3", QStringLiteral("Barva ID:"), s.col_html_ID_zapati3);
    text(g, "ed_html_file3", QStringLiteral("Ukládat soubor jako:  "), s.ed_html_file3, QStringLiteral(".html"));
    spin(g, "S_Html_Obnoveni3", QStringLiteral("Automatické obnovení stránky prohlížeče po: "), s.S_Html_Obnoveni3, 1,
        10, QStringLiteral("(sekund)"));
    check(g, "ch_title3", QStringLiteral("Zobrazení pruhu okna"), s.ch_title3);
    check(g, "ch_ext_mon_maximize3", QStringLiteral("Po aktivaci maximalizovat okno"), s.ch_ext_mon_maximize3);
    button(g, QStringLiteral("Generuj soubor (test zobrazení)"), [this] { m_html.writePage(3); });
    auto *reset = button(g, QStringLiteral("Původní hodnoty"), [this] { resetHtml(3); });
    reset->setToolTip(QStringLiteral("Výchozí hodnoty barev a fontů."));
    reset->setObjectName(QStringLiteral("reset3"));
    return page;
}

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
    color(g, "col_bck4", QStringLiteral("Pozadí:"), s.col_bck4, [this] {
        // The list shows the new background at once (unless it shows the end of a race).
        if (!m_settings.mon4.Ch_ukonceni4 || m_windows.background4() != m_settings.mon4.col_end4)
            m_windows.fillMonitor4();
        m_windowUi.applyLook(4);
    });
    check(g, "Ch_popis4", QStringLiteral("Zobrazovat popisky sloupců"), s.Ch_popis4);
    color(g, "col_head4", QStringLiteral("Barva popisků:"), s.col_head4);
    spin(g, "S_popis4_size", QStringLiteral("Velikost fontu popisků:"), s.S_popis4_size, 12, 200);
    spin(g, "S_okraj4", QStringLiteral("Odřádkování od horního okraje (0-5):"), s.S_okraj4, 0, 5);
    check(g, "Ch_ukonceni4", QStringLiteral("Signalizova ukončení závodu"), s.Ch_ukonceni4);
    color(g, "col_end4", QStringLiteral("Barva ukončení závodu:"), s.col_end4);
    spin(g, "S_sloupec4_1", QStringLiteral("Šířka prvního sloupce s číslem káry:"), s.S_sloupec4_1, 20, 50,
        QStringLiteral("%"), look);
    radio(g, "R_poradi4", QStringLiteral("Průjezdy zobrazovat v pořadí:"),
        { QStringLiteral("Sestupně (poslední průjezd nahoře)"), QStringLiteral("Vzestupně (poslední průjezd dole)") },
        s.R_poradi4);
    spin(g, "S_udaju4", QStringLiteral("Počet údajů (řádků) na monitoru (2-10):"), s.S_udaju4, 2, 10);
    radio(g, "R_zpusob4", QStringLiteral("Jak zobrazovat průjezdy:"),
        { QStringLiteral("Zobrazit všechny tak jak jdou po sobě"),
            QStringLiteral("Kumulovat (od každé káry jen poslední)  ") },
        s.R_zpusob4);
    radio(g, "R_typ_milisekundy4", QStringLiteral("Zobrazení milisekund:"),
        { QStringLiteral("Na setiny"), QStringLiteral("Na tisíciny") }, s.R_typ_milisekundy4);
    button(g, QStringLiteral("Písmo"), [this] { m_windowUi.chooseListFont(4); });
    button(g, QStringLiteral("Test"), [this] {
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
    spin(g, "s_prodleva5", QStringLiteral("Časová mezera mezi závody:"), s.s_prodleva5, 10, 600,
        QStringLiteral("sec. (max. 600)"));
    radio(g, "R_timelogic5", QStringLiteral("Logika zobrazovaného času na panelech"),
        { QStringLiteral("Zobrazovat hodnoty  \"za\" jakou dobu nastane změna    ( příklad: další závod začne za "
                         "00:05:20 )"),
            QStringLiteral("Zobrazovat hodnoty  \"v \" kolik hodin nastane změna     ( příklad: další závod začne v "
                           "19:05:30 )") },
        s.R_timelogic5);
    check(g, "ch_roundtime_M5", QStringLiteral("Čas zahájení budoucího závodu zaokrouhlit na celé minuty."),
        s.ch_roundtime_M5);
    auto *top = new QGroupBox(QStringLiteral("Vrchní řádek"));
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
    spin(g, "s_prehoz_mon5", QStringLiteral("Přepínat řádky po:"), s.s_prehoz_mon5, 4, 99,
        QStringLiteral("sec.(max.99)"));
    tie(button(g, QStringLiteral("Editovat řádky reklamy"), [this] { editAdvert(); }), QStringLiteral("edit_reklama5"));
    tie(button(g, QStringLiteral("Písmo a barva reklamy"), [this] { chooseAdvertFont(); }),
        QStringLiteral("font_reklama5"));
    outer->addStretch(1);
    return page;
}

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
    g->addWidget(frame, nextRow(g), 0, 1, 4);
    QGridLayout *f = grid(frame);
    check(f, "ch_html_ram6", QStringLiteral("Zapnout ( doporučeno )"), s.ch_html_ram6);
    color(f, "col_html_ramcolor6", QStringLiteral("Barva linky:"), s.col_html_ramcolor6);
    color(f, "col_html_inside6", QStringLiteral("Pozadí uvnitř bloku:"), s.col_html_inside6);
    spin(f, "s_html_radius6", QStringLiteral("Rádius:"), s.s_html_radius6, 0, 30);
    spin(f, "s_html_tloustka6", QStringLiteral("Tloušťka:"), s.s_html_tloustka6, 0, 10);
    spin(f, "s_html_stin6", QStringLiteral("Stín:"), s.s_html_stin6, 0, 10);
    spin(g, "ed_html_after_PITOut_time6", QStringLiteral("Po výjezdu zobrazit dobu v PIT po dobu:"),
        s.ed_html_after_PITOut_time6, 5, 120, QStringLiteral("(sekund)"));
    text(g, "ed_html_name_firstcol6", QStringLiteral("Název prvního sloupce:"), s.ed_html_name_firstcol6);
    check(g, "ch_column_PIT6", QStringLiteral("2. PIT"), s.ch_column_PIT6);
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
        const int row = nextRow(g);
        auto *sample = new QLabel;
        sample->setFixedSize(40, 16);
        sample->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid gray; }").arg(colour));
        g->addWidget(sample, row, 0, Qt::AlignRight);
        g->addWidget(new QLabel(caption), row, 1, 1, 3);
    }
    text(g, "ed_html_file6", QStringLiteral("Ukládat soubor jako:  "), s.ed_html_file6, QStringLiteral(".html"));
    spin(g, "S_Html_Obnoveni6", QStringLiteral("Automatické obnovení stránky prohlížeče po: "), s.S_Html_Obnoveni6, 1,
        10, QStringLiteral("(sekund)"));
    htmlFont(g, QStringLiteral("Nastavení Fontu pro hlavičky"), s.Head, sec, QStringLiteral("Head"), 6);
    htmlFont(g, QStringLiteral("Nastavení Fontu pro hodnoty"), s.Values, sec, QStringLiteral("Values"), 6);
    button(g, QStringLiteral("Generuj soubor (test zobrazení)"), [this] { m_html.writePage(6); });
    auto *reset = button(g, QStringLiteral("Obnovit původní hodnoty"), [this] { resetHtml(6); });
    reset->setToolTip(QStringLiteral("Výchozí hodnoty barev a fontů."));
    reset->setObjectName(QStringLiteral("reset6"));
    return page;
}

QWidget *TFMon_Nastav::createLowerPanel()
{
    auto *panel = new QWidget;
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *global = new QGroupBox(QStringLiteral("Globální parametry"));
    QGridLayout *g = grid(global);
    check(g, "ext_mon_startup", QStringLiteral("Spustit monitory při startu programu"),
        m_settings.global.ext_mon_startup);
    auto *note = new QLabel(QStringLiteral("<b>Upozornění: </b><br>Externí prohlížeč u monitoru č. 1,3 a 6 je nutno "
                                           "nastavit a povolit dole. Externí prohlížeč rovněž nelze vypnout "
                                           "automaticky. "));
    note->setWordWrap(true);
    g->addWidget(note, nextRow(g), 0, 1, 4);
    layout->addWidget(global, 1);

    auto *used = new QGroupBox(QStringLiteral("Používat monitory"));
    QGridLayout *u = grid(used);
    MonitorGlobalSettings &gs = m_settings.global;
    check(u, "Ch_ext_mon", QStringLiteral("Typ 1 - Dynamický průbeh HTML"), gs.Ch_ext_mon);
    check(u, "Ch_ext_mon2", QStringLiteral("Typ 2 - Dynamický průbežné pořadí"), gs.Ch_ext_mon2);
    check(u, "Ch_ext_mon3", QStringLiteral("Typ 3 - Dynamický výsledky HTML"), gs.Ch_ext_mon3);
    check(u, "Ch_ext_mon4", QStringLiteral("Typ 4 - Průjezd rampou až 10 údajů"), gs.Ch_ext_mon4);
    check(u, "Ch_ext_mon5", QStringLiteral("Typ 5 - Stav závodů"), gs.Ch_ext_mon5);
    check(u, "Ch_ext_mon6", QStringLiteral("Typ 6 - PIT Stop  (HTML]"), gs.Ch_ext_mon6);
    layout->addWidget(used, 1);

    // The external browsers of monitors 1, 3 and 6.
    auto *browsers = new QGroupBox(QStringLiteral("Externí prohlížeč"));
    auto *browsersLayout = new QVBoxLayout(browsers);
    auto *columns = new QHBoxLayout;
    browsersLayout->addLayout(columns);
    struct Browser {
        int monitor;
        const char *use;
        bool *useValue;
        const char *list;
        int *listValue;
        QStringList items;
        const char *startup;
        bool *startupValue;
    };
    const QList<Browser> list = {
        { 1, "ch_html_useexternal", &m_settings.html1.ch_html_useexternal, "cb_html_prohlizec1",
            &m_settings.html1.cb_html_prohlizec1, { "Firefox", "IExplore", "Chrome" }, "ch_html_startup1",
            &m_settings.html1.ch_html_startup1 },
        { 3, "ch_html_useexternal3", &m_settings.html3.ch_html_useexternal3, "cb_html_prohlizec3",
            &m_settings.html3.cb_html_prohlizec3, { "Firefox", "Edge", "Chrome", "" }, "ch_html_startup3",
            &m_settings.html3.ch_html_startup3 },
        { 6, "ch_html_useexternal6", &m_settings.html6.ch_html_useexternal6, "cb_html_prohlizec6",
            &m_settings.html6.cb_html_prohlizec6, { "Firefox", "Edge", "Chrome" }, "ch_html_startup6",
            &m_settings.html6.ch_html_startup6 },
    };
    for (const Browser &br : list) {
        const int m = br.monitor;
        auto *column = new QGroupBox(QStringLiteral("Monitor %1").arg(m));
        columns->addWidget(column);
        QGridLayout *b = grid(column);
        check(b, QLatin1String(br.use), QStringLiteral("Použít externí prohlížeč:"), *br.useValue, [this, m] {
            // Switching while the monitor is on closes its built-in window.
            if (m_html.isActive(m))
                if (HtmlMonitorWindow *w = m_htmlUi.window(m); w && w->isVisible())
                    w->closeByProgram();
        });
        combo(b, QLatin1String(br.list), QStringLiteral("Typ:"), br.items, *br.listValue);
        check(b, QLatin1String(br.startup), QStringLiteral("Spustit prohlížeč po startu monitoru"), *br.startupValue);
        tie(button(b, QStringLiteral("Spustit ex. prohlížeč ručně"), [this, m] { startBrowserByHand(m); }),
            QStringLiteral("manual_browser%1").arg(m));
    }
    auto *warn = new QLabel(QStringLiteral("<b>Upozorněni: </b><br>Při souběžném použití více monitorů HTML typu je "
                                           "nutné u každého použít jiný typ externího prohlížeče."));
    warn->setWordWrap(true);
    browsersLayout->addWidget(warn);
    layout->addWidget(browsers, 2);

    auto *buttons = new QVBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("&OK"));
    ok->setObjectName(QStringLiteral("OK"));
    ok->setToolTip(QStringLiteral("Uloží změny"));
    auto *applyButton = new QPushButton(QStringLiteral("Použít"));
    applyButton->setObjectName(QStringLiteral("Pouzit"));
    applyButton->setToolTip(QStringLiteral("Aktualizuje změny"));
    auto *cancel = new QPushButton(QStringLiteral("&Storno"));
    cancel->setObjectName(QStringLiteral("Storno"));
    connect(ok, &QPushButton::clicked, this, [this] {
        if (apply())
            accept();
    });
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(applyButton);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return panel;
}

// --- rules and commands -------------------------------------------------------------------

void TFMon_Nastav::updateVisibility()
{
    const auto show = [this](const QString &key, bool visible) {
        if (QWidget *w = m_controls.value(key)) {
            w->setVisible(visible);
            for (QWidget *l : m_labels.value(w))
                l->setVisible(visible);
        }
    };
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
    for (const char *key : { "S_sloupec2_Poradi", "S_sloupec2_Kara", "S_sloupec2_Jmeno", "S_sloupec2_Kola",
             "S_sloupec2_p_kolo", "S_sloupec2_n_kolo", "S_sloupec2_Ztrata", "S_sloupec2_PIT", "Optimal" })
        enable(QLatin1String(key), !s.mon2.Ch_AutoSize2);
    show(QStringLiteral("S_sloupec2_PIT"), s.mon2.ch_PIT2);
    enable(QStringLiteral("col_head4"), s.mon4.Ch_popis4);
    enable(QStringLiteral("S_popis4_size"), s.mon4.Ch_popis4);
    enable(QStringLiteral("col_end4"), s.mon4.Ch_ukonceni4);
    show(QStringLiteral("ch_roundtime_M5"), s.mon5.R_timelogic5 == 1);
    show(QStringLiteral("col_TOP_number5"), s.mon5.ch_caszavoduzobrazeni5);
    show(QStringLiteral("S_TOP_number_size5"), s.mon5.ch_caszavoduzobrazeni5);
    show(QStringLiteral("s_prehoz_mon5"), s.mon5.ch_reklama5);
    show(QStringLiteral("edit_reklama5"), s.mon5.ch_reklama5);
    show(QStringLiteral("font_reklama5"), s.mon5.ch_reklama5);
}

bool TFMon_Nastav::ask(const QString &text, const QString &caption)
{
    return Prompt::question(text, caption, Prompt::Icon::Warning,
               Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::No)
        == Prompt::Button::Yes;
}

void TFMon_Nastav::resetHtml(int monitor)
{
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
    loadControls();
}

void TFMon_Nastav::resetWindow(int monitor)
{
    const QString caption = monitor == 2 ? QStringLiteral("Výchozí nastavení monitoru pro typ 2")
                                         : QStringLiteral("Výchozí nastavení monitoru číslo 4");
    if (!ask(kQuestionWindow, caption))
        return;
    // The stored section goes at once, so a restart without a save reads the defaults.
    QString error;
    if (!RemoveMonitorSection(m_iniPath,
            QString::fromLatin1(monitor == 2 ? MonitorSettings::kSectionMonitor2 : MonitorSettings::kSectionMonitor4),
            &error))
        Prompt::message(QStringLiteral("Nastavení monitorů se nepodařilo uložit: ") + error,
            QStringLiteral("Nastavení externích monitorů"), Prompt::Icon::Error);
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
    m_windowUi.resetWindow(monitor, font);
    m_windowUi.applyLook(monitor);
    loadControls();
}

void TFMon_Nastav::optimalWidths()
{
    if (Prompt::question(QStringLiteral("Tato funkce dopočítá optimální rozměry sloupců dle velikosti aktivního okna "
                                        "a přepíše nastavené hodnoty. Opravdu chcete pokračovat ?"),
            QStringLiteral("Dosadit optimální hodnoty ?"), Prompt::Icon::Question,
            Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::No)
        != Prompt::Button::Yes)
        return;
    WindowMonitorWindow *w = m_windowUi.window(2);
    const int windowWidth = w->isVisible() ? w->width() : WindowMonitorWindow::kNormalWidth;
    WindowMonitor2Settings &s = m_settings.mon2;
    const int width = int(std::lround((windowWidth - 10) / (s.ch_PIT2 ? 8.0 : 7.0)));
    const int v = qBound(10, width, 500);
    for (int *p : { &s.S_sloupec2_Poradi, &s.S_sloupec2_Kara, &s.S_sloupec2_Jmeno, &s.S_sloupec2_Kola,
             &s.S_sloupec2_p_kolo, &s.S_sloupec2_n_kolo, &s.S_sloupec2_Ztrata, &s.S_sloupec2_PIT })
        *p = v;
    loadControls();
    m_windowUi.applyLook(2);
}

void TFMon_Nastav::startBrowserByHand(int monitor)
{
    if (m_html.isActive(monitor))
        if (HtmlMonitorWindow *w = m_htmlUi.window(monitor); w && w->isVisible())
            w->closeByProgram();
    m_htmlUi.startExternalBrowser(monitor);
}

void TFMon_Nastav::editAdvert()
{
    TF_reklama5 editor(m_advertPath, this);
    if (editor.exec() == QDialog::Accepted)
        m_windows.loadAdvert();
}

void TFMon_Nastav::chooseAdvertFont()
{
    MonitorFont f = m_settings.mon5.font_reklama5;
    if (!m_fontChooser(f, this))
        return;
    m_settings.mon5.font_reklama5 = f;
    m_windowUi.applyLook(5);
}

void TFMon_Nastav::help(const QStringList &lines, const QString &caption)
{
    Prompt::message(lines.join(QStringLiteral("\r\n")), caption, Prompt::Icon::None);
}

bool TFMon_Nastav::apply()
{
    QString error;
    const bool saved = SaveMonitorSettings(m_settings, m_iniPath, &error);
    if (!saved)
        Prompt::message(QStringLiteral("Nastavení monitorů se nepodařilo uložit: ") + error,
            QStringLiteral("Nastavení externích monitorů"), Prompt::Icon::Error);
    m_windowUi.ApplyUsedMonitors();
    return saved;
}

void TFMon_Nastav::openModal()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    loadControls();
    exec();
}

void TFMon_Nastav::openOnPage(int monitor)
{
    if (monitor >= 1 && monitor <= 6)
        m_pages->setCurrentIndex(monitor - 1);
    openModal();
}
