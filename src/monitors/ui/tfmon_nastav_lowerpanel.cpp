/*
 * Builds the panel under the pages: the start-up option with its note, one checkbox per monitor
 * for the monitors in use, a column each for the external browsers of monitors 1, 3 and 6, and the
 * OK, Použít and Storno buttons. All of its checkboxes and combos come from the same bound
 * factories, so loading and visibility rules cover them as well. Only OK and Použít write the
 * file.
 */
#include "monitors/ui/tfmon_nastav.h"

#include "monitors/htmlmonitors.h"
#include "monitors/ui/htmlmonitorsui.h"
#include "monitors/ui/htmlmonitorwindow.h"
#include "monitors/ui/tfmon_nastavpages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The panel below the pages: the start-up option, the monitors in use, the external browsers of
// monitors 1, 3 and 6, and OK, Použít and Storno.

using namespace MonitorSettingsPages;

QWidget *TFMon_Nastav::createLowerPanel()
{
    auto *panel = new QWidget;
    auto *layout = new QHBoxLayout(panel);
    // Zero margins keep the panel aligned with the tab widget above it.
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
    // One row of keys, and pointers into m_settings, for each browser column; the pointers stay
    // valid as long as m_settings does.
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
    // The combo stores the item index, so item order sets the stored number, for example "Chrome"
    // is 2 in every list.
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
        // The callback runs only on user toggles, after the new value has been written.
        check(b, QLatin1String(br.use), QStringLiteral("Použít externí prohlížeč:"), *br.useValue, [this, m] {
            // Switching while the monitor is on closes its built-in window.
            if (m_html.isActive(m))
                if (HtmlMonitorWindow *w = m_htmlUi.window(m); w && w->isVisible())
                    w->closeByProgram();
        });
        combo(b, QLatin1String(br.list), QStringLiteral("Typ:"), br.items, *br.listValue);
        check(b, QLatin1String(br.startup), QStringLiteral("Spustit prohlížeč po startu monitoru"), *br.startupValue);
        // tie renames the button from its caption to manual_browser1, 3 or 6, the keys that
        // updateVisibility hides when the external browser is off.
        tie(button(b, QStringLiteral("Spustit ex. prohlížeč ručně"), [this, m] { startBrowserByHand(m); }),
            QStringLiteral("manual_browser%1").arg(m));
    }
    auto *warn = new QLabel(QStringLiteral("<b>Upozorněni: </b><br>Při souběžném použití více monitorů HTML typu je "
                                           "nutné u každého použít jiný typ externího prohlížeče."));
    warn->setWordWrap(true);
    browsersLayout->addWidget(warn);
    // The browser group gets stretch 2 against 1 for each of the other two groups.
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
    // OK closes only after a successful write; on failure the window stays open. Použít writes and
    // applies the monitors but never closes.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (apply())
            accept();
    });
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    // Storno writes nothing, but edits made through the bound controls are already in m_settings
    // and stay there.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(applyButton);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return panel;
}
