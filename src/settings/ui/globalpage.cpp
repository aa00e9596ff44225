/*
 * Builds the global settings page as two columns of group boxes. Each check box and spin box is
 * bound to one bool or int member of ProgramSettings through a member pointer. addCheck and
 * addSpin wire each control both ways: an operator change copies the settings in effect, sets that
 * member and emits edited(), and a refresher closure in m_refreshers later copies the member back
 * into the control. refresh() runs all refreshers with m_updating raised so these programmatic
 * changes emit nothing, then redraws the autostart part. The autostart seconds and both PIT fields
 * also pass through autostartPauseEdited, which may correct the copied settings and emit them
 * again.
 */
#include "settings/ui/globalpage.h"

#include "common/prompt.h"
#include "settings/programsettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

GlobalPage::GlobalPage(const ProgramSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    // The left column holds only the application group and the right column stacks the other four;
    // the trailing stretches keep each column packed to the top.
    auto *columns = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(createApplicationGroup());
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(createStopWithoutPrintGroup());
    right->addWidget(createDriversGroup());
    right->addWidget(createPitGroup());
    right->addWidget(createAutostartGroup());
    right->addStretch();
    columns->addLayout(left);
    columns->addLayout(right);
    // This must come last, because the refreshers are registered while the groups are built and
    // refreshAutostart dereferences widgets created in createAutostartGroup.
    refresh();
}

// The key becomes the control's object name, and the member pointer selects which bool of
// ProgramSettings this box reads and writes.
QCheckBox *GlobalPage::addCheck(const char *key, const QString &caption, bool ProgramSettings::*member)
{
    auto *check = new QCheckBox(caption);
    check->setObjectName(QLatin1String(key));
    // Each toggle sends a whole copy of the settings with only this member changed; the page never
    // writes m_settings, which it holds by const reference.
    connect(check, &QCheckBox::toggled, this, [this, member](bool on) {
        if (m_updating)
            return;
        ProgramSettings changed = m_settings;
        changed.*member = on;
        Q_EMIT edited(changed);
    });
    // The refresher captures the same member pointer as the toggle handler, so refresh() shows the
    // current value of exactly the field that the box edits.
    m_refreshers.append([this, check, member] { check->setChecked(m_settings.*member); });
    return check;
}

// Uses the same two-way binding as addCheck, for an int member limited to min..max.
QSpinBox *GlobalPage::addSpin(const char *key, int min, int max, int ProgramSettings::*member)
{
    auto *spin = new QSpinBox;
    spin->setObjectName(QLatin1String(key));
    spin->setRange(min, max);
    // A value counts when the field is left or stepped, not at every key.
    spin->setKeyboardTracking(false);
    connect(spin, &QSpinBox::valueChanged, this, [this, member](int value) {
        if (m_updating)
            return;
        ProgramSettings changed = m_settings;
        changed.*member = value;
        Q_EMIT edited(changed);
    });
    // QSpinBox clamps setValue to its range, so a stored ed_Jezdci_lng of 30 shows as 20. The
    // resulting valueChanged is ignored under m_updating, so the stored 30 stays until the
    // operator edits the field.
    m_refreshers.append([this, spin, member] { spin->setValue(m_settings.*member); });
    return spin;
}

QGroupBox *GlobalPage::createApplicationGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Aplikace"));
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(
        addCheck("ch_tisk_vysl", QStringLiteral("Automaticky tisknout výsledky "), &ProgramSettings::ch_tisk_vysl));
    layout->addWidget(
        addCheck("Ch_klavesy5", QStringLiteral("Používat klávesu F5-Start "), &ProgramSettings::Ch_klavesy5));
    layout->addWidget(
        addCheck("Ch_klavesy8", QStringLiteral("Používat klávesu F8-Stop"), &ProgramSettings::Ch_klavesy8));
    layout->addWidget(
        addCheck("Ch_klavesy9", QStringLiteral("Používat klávesu F9-Stop bez Tisku"), &ProgramSettings::Ch_klavesy9));
    layout->addWidget(addCheck(
        "Ch_klavesy12", QStringLiteral("Používat klávesu F12-Úprava rekordu"), &ProgramSettings::Ch_klavesy12));
    layout->addWidget(addCheck("ch_klavesy7", QStringLiteral("Používat klávesu F7-Spuštění nastavení definic jmen"),
        &ProgramSettings::ch_klavesy7));
    layout->addWidget(
        addCheck("Ch_test", QStringLiteral("Po startu programu provádět test databáze"), &ProgramSettings::Ch_test));
    layout->addWidget(addCheck(
        "Ch_panel", QStringLiteral("Zobrazovat panel hodnot z přijímače (Ctrl+H)"), &ProgramSettings::Ch_panel));
    layout->addWidget(addCheck("ch_auto_rekord", QStringLiteral("Automaticky detekovat nový rekord v závodě"),
        &ProgramSettings::ch_auto_rekord));
    layout->addWidget(addCheck("cb_manual_entry", QStringLiteral("Povolit ruční editaci  času kol a vkládání kol"),
        &ProgramSettings::cb_manual_entry));
    layout->addWidget(
        addCheck("cb_system_time_changed", QStringLiteral("Upozornit na změnu systémového času Windows během závodu."),
            &ProgramSettings::cb_system_time_changed));
    layout->addWidget(addCheck("cb_auto_temp_DB_MB_delete",
        QStringLiteral("Automaticky mazat dočasné soubory databáze po startu programu."),
        &ProgramSettings::cb_auto_temp_DB_MB_delete));

    // The window placement is an int choice rather than a bool, so it is wired by hand instead of
    // through addCheck.
    auto *placement = new QGroupBox(QStringLiteral("Umístění hlavního okna programu při startu"));
    placement->setObjectName(QStringLiteral("Ra_dm"));
    auto *placementLayout = new QVBoxLayout(placement);
    m_primaryScreen = new QRadioButton(QStringLiteral("dmPrimary (default)"));
    m_wholeDesktop = new QRadioButton(QStringLiteral("dmDesktop"));
    placementLayout->addWidget(m_primaryScreen);
    placementLayout->addWidget(m_wholeDesktop);
    auto *choice = new QButtonGroup(placement);
    choice->addButton(m_primaryScreen, 0);
    choice->addButton(m_wholeDesktop, 1);
    // idToggled fires for the button switched off as well as the one switched on, and keeping only
    // on=true gives one edit per switch. Going from 0 to 1 gives (0,false), which is ignored, then
    // (1,true), which emits Ra_dm = 1.
    connect(choice, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (m_updating || !on)
            return;
        ProgramSettings changed = m_settings;
        changed.Ra_dm = id;
        Q_EMIT edited(changed);
    });
    // Only the value 1 selects the whole desktop; 0 and any other stored value show the primary
    // screen.
    m_refreshers.append([this] { (m_settings.Ra_dm == 1 ? m_wholeDesktop : m_primaryScreen)->setChecked(true); });
    layout->addWidget(placement);
    return group;
}

QGroupBox *GlobalPage::createStopWithoutPrintGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Chování tlačítka STOP bez tisku"));
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(addCheck("ed_sbt_ignoredojezd", QStringLiteral("Neuplatnit nastavenou dojezdovou dobu"),
        &ProgramSettings::ed_sbt_ignoredojezd));
    layout->addWidget(addCheck("ed_sbt_bezDB", QStringLiteral("Nezapisovat data do DB ani při platném průjezdu"),
        &ProgramSettings::ed_sbt_bezDB));
    layout->addWidget(
        addCheck("ed_sbt_MajakOFFASAP", QStringLiteral("Vypnout běžící maják"), &ProgramSettings::ed_sbt_MajakOFFASAP));
    return group;
}

QGroupBox *GlobalPage::createDriversGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Jezdci a Definice"));
    auto *layout = new QHBoxLayout(group);
    layout->addWidget(new QLabel(QStringLiteral("Omezení délky jména na hlavní stránce:")));
    layout->addWidget(addSpin("ed_Jezdci_lng", 8, 20, &ProgramSettings::ed_Jezdci_lng));
    layout->addWidget(new QLabel(QStringLiteral("(def = 8)")));
    layout->addStretch();
    return group;
}

QGroupBox *GlobalPage::createPitGroup()
{
    auto *group = new QGroupBox(QStringLiteral("PIT Stop"));
    auto *layout = new QGridLayout(group);
    // These two spin boxes are kept as members only so that they can also be connected to
    // autostartPauseEdited below.
    m_pitIgnore = addSpin("ed_PITStop_IgnoreTimeAfterStart", 0, 300, &ProgramSettings::ed_PITStop_IgnoreTimeAfterStart);
    m_pitMinimum = addSpin("ed_PITStop_MimimalniDoba", 1, 300, &ProgramSettings::ed_PITStop_MimimalniDoba);
    layout->addWidget(new QLabel(QStringLiteral("Doba ignorování vjezdu i výjezdu z PIT po startu:")), 0, 0);
    layout->addWidget(m_pitIgnore, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("(0-300 s)")), 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("Limit minimální doby zastávky v PIT:")), 1, 0);
    layout->addWidget(m_pitMinimum, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("(1-300 s)")), 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("(k identifikaci stavu na monitorech č. 3 a 6 )")), 2, 0, 1, 3);
    layout->setColumnStretch(3, 1);
    // The original shares one change handler among these fields and the autostart seconds.
    connect(m_pitIgnore, &QSpinBox::valueChanged, this, &GlobalPage::autostartPauseEdited);
    connect(m_pitMinimum, &QSpinBox::valueChanged, this, &GlobalPage::autostartPauseEdited);
    return group;
}

QGroupBox *GlobalPage::createAutostartGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Autostart závodu"));
    auto *layout = new QVBoxLayout(group);
    m_autostart = addCheck("Ch_autostart", QStringLiteral("Povolit"), &ProgramSettings::Ch_autostart);
    layout->addWidget(m_autostart);

    // The minute and second fields share one container, so refreshAutostart can hide them together
    // with the warning button when autostart is off.
    m_autostartFields = new QWidget;
    auto *fields = new QHBoxLayout(m_autostartFields);
    fields->setContentsMargins(0, 0, 0, 0);
    m_autostartMinutes = addSpin("ed_autostart_minuty", 0, 59, &ProgramSettings::ed_autostart_minuty);
    m_autostartSeconds = addSpin("ed_autostart_sekundy", 0, 59, &ProgramSettings::ed_autostart_sekundy);
    m_autostartPause = new QLabel;
    m_autostartPause->setObjectName(QStringLiteral("autostartPause"));
    QFont bold = m_autostartPause->font();
    bold.setBold(true);
    m_autostartPause->setFont(bold);
    fields->addWidget(new QLabel(QStringLiteral("Prodleva mezi závody:")));
    fields->addWidget(m_autostartMinutes);
    fields->addWidget(new QLabel(QStringLiteral("min.")));
    fields->addWidget(m_autostartSeconds);
    fields->addWidget(new QLabel(QStringLiteral("sek.")));
    fields->addSpacing(12);
    fields->addWidget(m_autostartPause);
    fields->addStretch();
    layout->addWidget(m_autostartFields);

    m_autostartWarning = new QPushButton(QStringLiteral("Upozornění !"));
    // It is not an auto-default button, so an Enter press elsewhere on the page does not open the
    // warning.
    m_autostartWarning->setAutoDefault(false);
    layout->addWidget(m_autostartWarning, 0, Qt::AlignLeft);

    // Qt calls slots in connection order, so the handlers connected inside addCheck and addSpin
    // run before these and have already emitted the edit.
    connect(m_autostart, &QCheckBox::toggled, this, &GlobalPage::refreshAutostart);
    // Minutes only refresh the display: a zero pause is caught when the seconds change.
    connect(m_autostartMinutes, &QSpinBox::valueChanged, this, &GlobalPage::refreshAutostart);
    // The seconds field has two handlers: the addSpin one emits the new seconds first, then
    // autostartPauseEdited checks the resulting pause.
    connect(m_autostartSeconds, &QSpinBox::valueChanged, this, &GlobalPage::autostartPauseEdited);
    connect(m_autostartWarning, &QPushButton::clicked, this,
        [] { Prompt::message(autostartWarningText(), QStringLiteral("Upozornění"), Prompt::Icon::Warning); });
    return group;
}

// Works on a fresh copy of the settings in effect. When fixZeroAutostartPause reports that it
// changed the copy, the seconds field is set to the corrected value and the copy is emitted. The
// signal blocker keeps that setValue from re-entering this method and the addSpin handler, which
// would send a second edit. When nothing changes no edit is sent, and the display is redrawn
// either way.
void GlobalPage::autostartPauseEdited()
{
    if (m_updating)
        return;
    ProgramSettings changed = m_settings;
    if (fixZeroAutostartPause(changed)) {
        const QSignalBlocker block(m_autostartSeconds);
        m_autostartSeconds->setValue(changed.ed_autostart_sekundy);
        Q_EMIT edited(changed);
    }
    refreshAutostart();
}

// Reads m_settings rather than the controls, so the pause text and the visibility of the fields
// and warning follow the settings in effect, and show a toggle only once edited() has been applied
// to them.
void GlobalPage::refreshAutostart()
{
    m_autostartPause->setText(autostartPauseText(m_settings));
    const bool on = m_settings.Ch_autostart;
    m_autostartFields->setVisible(on);
    m_autostartWarning->setVisible(on);
}

void GlobalPage::refresh()
{
    // Raised so the toggled and valueChanged signals caused by the refreshers emit no edits;
    // handlers that only redraw, such as refreshAutostart on the check box and minutes, still run.
    m_updating = true;
    for (const auto &refresher : std::as_const(m_refreshers))
        refresher();
    m_updating = false;
    // Runs after m_updating is lowered and after every refresher, so the autostart part reflects
    // the final values in one pass.
    refreshAutostart();
}
