/*
 * Builds and runs the ramp service panel, a separate top-level window over a RampLink and the
 * program settings store. The constructor builds and wires the widgets from the stored panel
 * settings. While the window is shown, a 500 ms timer calls refresh(), which redraws the device
 * groups and timer states from the link. The two log memos are filled line by line by showLogs()
 * whenever the link emits logChanged. Checkbox edits go through editSettings() and take effect in
 * the store at once, but only saveSettings(), called from closeEvent(), writes them. The
 * simulation group stays hidden until the text in the unlock box matches the stored word, and
 * lock() hides it again.
 */
#include "ramp/ui/tfservisstatus.h"

#include "common/paths.h"
#include "common/prompt.h"
#include "ramp/hardwareconfig.h"
#include "ramp/linkstate.h"
#include "ramp/ramplink.h"
#include "settings/programsettingsstore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Refresh period of the status view; the timers group caption states the same 500 ms, so both are
// changed together.
constexpr int kRefreshMs = 500;
// Kart numbers offered as simulation buttons, laid out eight per row in createSimulation(); the 24
// entries give three full rows.
const int kSimulatedKarts[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 31, 32 };
} // namespace

// m_settings is bound to the servicePanel part of the store's current settings, so the panel reads
// them from the store and keeps no copy of its own. The URL opener defaults to the desktop handler
// until setUrlOpener() replaces it.
TFServisStatus::TFServisStatus(RampLink &link, ProgramSettingsStore &settings, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_link(link)
    , m_programSettings(settings)
    , m_settings(settings.current().servicePanel)
    , m_openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    setWindowTitle(QStringLiteral("Servisní Status Ramp"));
    setObjectName(QStringLiteral("TFServisStatus"));
    // The link's two logs are switched to the stored on/off state before any widget exists;
    // createLogs() sets the checkboxes from the same two fields, so both start out agreeing.
    m_link.passesLog().setEnabled(m_settings.ch_servis_status_prujezd);
    m_link.errorLog().setEnabled(m_settings.ch_servis_status_errors);
    createWidgets();
    connectWidgets();
    // Stay-on-top is applied as a window flag before the first show, so no re-show is needed here,
    // unlike in the toggle handler.
    if (m_settings.ch_servis_status_stay_on_top)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The timer is created but not started: showEvent() starts it and hideEvent() stops it, so a
    // hidden panel does not poll the link.
    m_refresh = new QTimer(this);
    m_refresh->setInterval(kRefreshMs);
    connect(m_refresh, &QTimer::timeout, this, &TFServisStatus::refresh);
    refresh();
}

void TFServisStatus::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Refreshes at once on show, because the timer's first tick would come only 500 ms later.
    refresh();
    m_refresh->start();
}

void TFServisStatus::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_refresh->stop();
}

// Left column holds device groups, timers and tests, pushed to the top by a stretch. The right
// column holds the logs, which take the spare height, above the simulation area, and it takes the
// spare width.
void TFServisStatus::createWidgets()
{
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(createDeviceGroups());
    left->addWidget(createTimers());
    left->addWidget(createTests());
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(createLogs(), 1);
    right->addWidget(createSimulation());
    layout->addLayout(left);
    layout->addLayout(right, 1);
}

// Four ramp groups sit in a 2×2 grid: row i / 2, column i % 2, so ramp 3 (i = 2) lands at row 1,
// column 0. Each shows address i + 1. The relay board spans both columns of row 2. All labels are
// created once; refresh() only changes their text and visibility.
QWidget *TFServisStatus::createDeviceGroups()
{
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        RampGroup &g = m_rampGroups[i];
        g.box = new QGroupBox(QStringLiteral("Rampa č. %1").arg(i + 1), box);
        auto *v = new QVBoxLayout(g.box);
        v->addWidget(new QLabel(QStringLiteral("Adresa: %1").arg(i + 1), g.box));
        g.notConnected = new QLabel(QStringLiteral("Rampa není připojena !"), g.box);
        g.notConnected->setStyleSheet(QStringLiteral("color: red"));
        g.firmware = new QLabel(g.box);
        g.voltage = new QLabel(g.box);
        g.clock = new QLabel(g.box);
        g.roles = new QLabel(g.box);
        for (QLabel *l : { g.notConnected, g.firmware, g.voltage, g.clock, g.roles })
            v->addWidget(l);
        // The four flag labels have fixed text and red colour; refresh() shows only those whose
        // bit is set on a connected ramp.
        for (int bit = 0; bit < 4; ++bit) {
            g.flags[bit] = new QLabel(RampStatus::flagText(bit), g.box);
            g.flags[bit]->setStyleSheet(QStringLiteral("color: red"));
            v->addWidget(g.flags[bit]);
        }
        grid->addWidget(g.box, i / 2, i % 2);
    }
    m_relayBox = new QGroupBox(QStringLiteral("Deska relé"), box);
    auto *v = new QVBoxLayout(m_relayBox);
    m_relayNotConnected = new QLabel(QStringLiteral("Deska relé není připojena"), m_relayBox);
    m_relayNotConnected->setStyleSheet(QStringLiteral("color: red"));
    m_relayFirmware = new QLabel(m_relayBox);
    v->addWidget(m_relayNotConnected);
    v->addWidget(m_relayFirmware);
    for (int i = 0; i < 4; ++i) {
        m_relayInputs[i] = new QLabel(RelayStatus::inputText(i), m_relayBox);
        v->addWidget(m_relayInputs[i]);
    }
    grid->addWidget(m_relayBox, 2, 0, 1, 2);
    return box;
}

// The filter radios get ids 0, 1, 2 in the order vše, jen rampy, jen relé. connectWidgets() casts
// that id directly to ServiceLog::Filter, so the order of names decides which filter each radio
// selects.
QWidget *TFServisStatus::createLogs()
{
    auto *box = new QWidget(this);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);

    auto *passes = new QGroupBox(QStringLiteral("Průjezdy a stavy relé: "), box);
    auto *pv = new QVBoxLayout(passes);
    auto *ph = new QHBoxLayout;
    m_passesEnabled = new QCheckBox(QStringLiteral("Zobrazovat"), passes);
    m_passesEnabled->setChecked(m_settings.ch_servis_status_prujezd);
    ph->addWidget(m_passesEnabled);
    m_filter = new QButtonGroup(passes);
    const QStringList names { QStringLiteral("vše"), QStringLiteral("jen rampy"), QStringLiteral("jen relé") };
    for (int i = 0; i < names.size(); ++i) {
        auto *radio = new QRadioButton(names[i], passes);
        radio->setChecked(i == 0);
        m_filter->addButton(radio, i);
        m_filterButtons.append(radio);
        ph->addWidget(radio);
    }
    ph->addStretch();
    auto *clear1 = new QPushButton(QStringLiteral("Smaž"), passes);
    auto *print1 = new QPushButton(QStringLiteral("Tisk"), passes);
    ph->addWidget(clear1);
    ph->addWidget(print1);
    m_passesMemo = new QPlainTextEdit(passes);
    m_passesMemo->setReadOnly(true);
    m_passesMemo->setObjectName(QStringLiteral("R1_servis_memo"));
    pv->addLayout(ph);
    pv->addWidget(m_passesMemo);
    // Stretch factors 2 and 1 give the passes log twice the error log's share of the height.
    v->addWidget(passes, 2);

    auto *errors = new QGroupBox(QStringLiteral("Chyby na portu"), box);
    auto *ev = new QVBoxLayout(errors);
    auto *eh = new QHBoxLayout;
    m_errorsEnabled = new QCheckBox(QStringLiteral("Zobrazovat"), errors);
    m_errorsEnabled->setChecked(m_settings.ch_servis_status_errors);
    eh->addWidget(m_errorsEnabled);
    eh->addStretch();
    auto *clear2 = new QPushButton(QStringLiteral("Smaž"), errors);
    auto *print2 = new QPushButton(QStringLiteral("Tisk"), errors);
    eh->addWidget(clear2);
    eh->addWidget(print2);
    m_errorsMemo = new QPlainTextEdit(errors);
    m_errorsMemo->setReadOnly(true);
    m_errorsMemo->setObjectName(QStringLiteral("R2_servis_memo"));
    ev->addLayout(eh);
    ev->addWidget(m_errorsMemo);
    v->addWidget(errors, 1);

    auto *bottom = new QHBoxLayout;
    m_stayOnTop = new QCheckBox(QStringLiteral("Vždy nahoře"), box);
    m_stayOnTop->setChecked(m_settings.ch_servis_status_stay_on_top);
    bottom->addWidget(m_stayOnTop);
    bottom->addStretch();
    auto *logFolder = new QPushButton(QStringLiteral("Složka s logem"), box);
    logFolder->setObjectName(QStringLiteral("openLogFolder"));
    logFolder->setToolTip(QStringLiteral("Otevře složku se souborem lapora.log"));
    bottom->addWidget(logFolder);
    v->addLayout(bottom);
    connect(logFolder, &QPushButton::clicked, this, &TFServisStatus::openLogFolder);

    // Clearing empties the link's log. showLogs() then finds fewer lines than it has shown, so it
    // clears the memo too.
    connect(clear1, &QPushButton::clicked, this, [this] {
        m_link.passesLog().clear();
        showLogs();
    });
    connect(clear2, &QPushButton::clicked, this, [this] {
        m_link.errorLog().clear();
        showLogs();
    });
    // Tisk writes a log to a file and opens it; 0 selects the passes log, 1 the error log.
    connect(print1, &QPushButton::clicked, this, [this] { saveLog(0); });
    connect(print2, &QPushButton::clicked, this, [this] { saveLog(1); });
    return box;
}

// Rows 0 to 2 are RX, TX and Open. The row index is passed to manualEnable() and matches the order
// of the timer arrays in refresh() and manualEnable().
QWidget *TFServisStatus::createTimers()
{
    auto *box = new QGroupBox(QStringLiteral("Stavy časovačů: (Aktualizace po 500ms)"), this);
    auto *grid = new QGridLayout(box);
    const QStringList names { QStringLiteral("Timer RX:"), QStringLiteral("Timer TX:"), QStringLiteral("Timer Open:") };
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(names[i], box), i, 0);
        m_timerStates[i] = new QLabel(box);
        grid->addWidget(m_timerStates[i], i, 1);
        auto *button = new QPushButton(QStringLiteral("Manual Enabled "), box);
        grid->addWidget(button, i, 2);
        connect(button, &QPushButton::clicked, this, [this, i] { manualEnable(i); });
    }
    return box;
}

QWidget *TFServisStatus::createTests()
{
    auto *box = new QWidget(this);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);

    auto *majak = new QGroupBox(QStringLiteral("Test Majak"), box);
    auto *mh = new QHBoxLayout(majak);
    auto *majakRun = new QPushButton(QStringLiteral("Zapne majak po nastavenou dobu"), majak);
    m_majakTest = new QCheckBox(QStringLiteral("Trvalé zapnutí:"), majak);
    m_majakTest->setLayoutDirection(Qt::RightToLeft);
    mh->addWidget(majakRun);
    mh->addWidget(m_majakTest);
    v->addWidget(majak);

    auto *semafor = new QGroupBox(QStringLiteral("Test semafor:"), box);
    auto *sh = new QHBoxLayout(semafor);
    m_semaforTest = new QCheckBox(QStringLiteral("Trvalé zapnutí:"), semafor);
    m_semaforTest->setLayoutDirection(Qt::RightToLeft);
    sh->addWidget(m_semaforTest);
    sh->addStretch();
    v->addWidget(semafor);

    auto *sync = new QPushButton(QStringLiteral("Synchronizovat čas v rampách."), box);
    auto *restart = new QPushButton(QStringLiteral("Restart USB Device"), box);
    v->addWidget(sync);
    v->addWidget(restart);

    connect(majakRun, &QPushButton::clicked, this, [this] { m_link.startBeaconTest(); });
    // The permanent tests only set or clear a flag in the link's state, following the checkbox.
    connect(m_majakTest, &QCheckBox::toggled, this, [this](bool on) { m_link.linkState().MajakTest = on; });
    connect(m_semaforTest, &QCheckBox::toggled, this, [this](bool on) { m_link.linkState().SemaforTest = on; });
    // The link reports a refusal through the message, which is shown after the call returns.
    connect(sync, &QPushButton::clicked, this, [this] {
        UserMessage refusal;
        m_link.synchronizeClocks(&refusal);
        refusal.show();
    });
    // The memos are updated right after the restart, so entries it logged show up without waiting
    // for logChanged.
    connect(restart, &QPushButton::clicked, this, [this] {
        m_link.restartUsbDevice();
        showLogs();
    });
    return box;
}

// The "II" label is the only visible way in: the event filter turns a double click on it into
// showUnlockBox(). The password-style box, its prompt, the lock button and the simulation group
// all start hidden. Kart buttons fill an eight-column grid; index 9 lands at row 1, column 1.
QWidget *TFServisStatus::createSimulation()
{
    auto *box = new QWidget(this);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    auto *h = new QHBoxLayout;
    m_unlockLabel = new QLabel(QStringLiteral("II"), box);
    m_unlockLabel->installEventFilter(this);
    m_unlockPrompt = new QLabel(QStringLiteral("Zadejte dívčí jméno bez háčků a čárek"), box);
    m_unlockBox = new QLineEdit(box);
    m_unlockBox->setEchoMode(QLineEdit::Password);
    m_lockButton = new QPushButton(QStringLiteral("Zamknout"), box);
    h->addWidget(m_unlockLabel);
    h->addWidget(m_unlockPrompt);
    h->addWidget(m_unlockBox);
    h->addWidget(m_lockButton);
    h->addStretch();
    v->addLayout(h);

    m_simulation = new QGroupBox(QStringLiteral("Ruční simulace průjezdu káry z Rampy pro sběr dat"), box);
    auto *sv = new QVBoxLayout(m_simulation);
    auto *choice = new QHBoxLayout;
    m_rampChoice = new QComboBox(m_simulation);
    auto *refreshChoice = new QPushButton(QStringLiteral("Obnovit"), m_simulation);
    choice->addWidget(new QLabel(QStringLiteral("Přes Rampu: (Start;Časy;PITin; PITout)"), m_simulation));
    choice->addWidget(m_rampChoice, 1);
    choice->addWidget(refreshChoice);
    sv->addLayout(choice);
    auto *karts = new QGridLayout;
    int index = 0;
    for (const int kart : kSimulatedKarts) {
        auto *button = new QPushButton(QString::number(kart), m_simulation);
        button->setFixedWidth(40);
        karts->addWidget(button, index / 8, index % 8);
        connect(button, &QPushButton::clicked, this, [this, kart] { simulateKart(kart); });
        ++index;
    }
    sv->addLayout(karts);
    v->addWidget(m_simulation);
    connect(refreshChoice, &QPushButton::clicked, this, &TFServisStatus::refreshRampChoice);

    m_unlockPrompt->hide();
    m_unlockBox->hide();
    m_lockButton->hide();
    m_simulation->hide();
    return box;
}

void TFServisStatus::connectWidgets()
{
    connect(&m_link, &RampLink::logChanged, this, &TFServisStatus::showLogs);
    // Turning the passes log off also disables the filter radios. The loop after this connect sets
    // their first state, because the setChecked() in createLogs() ran before any handler was
    // connected.
    connect(m_passesEnabled, &QCheckBox::toggled, this, [this](bool on) {
        editSettings([on](ServicePanelSettings &s) { s.ch_servis_status_prujezd = on; });
        m_link.passesLog().setEnabled(on);
        for (QWidget *w : std::as_const(m_filterButtons))
            w->setEnabled(on);
    });
    for (QWidget *w : std::as_const(m_filterButtons))
        w->setEnabled(m_passesEnabled->isChecked());
    // The radio id becomes the log's filter directly; see the id order in createLogs().
    connect(m_filter, &QButtonGroup::idClicked, this,
        [this](int id) { m_link.passesLog().setFilter(ServiceLog::Filter(id)); });
    connect(m_errorsEnabled, &QCheckBox::toggled, this, [this](bool on) {
        editSettings([on](ServicePanelSettings &s) { s.ch_servis_status_errors = on; });
        m_link.errorLog().setEnabled(on);
    });
    // Changing a window flag hides a visible window in Qt, so the window is shown again if it was
    // visible before.
    connect(m_stayOnTop, &QCheckBox::toggled, this, [this](bool on) {
        editSettings([on](ServicePanelSettings &s) { s.ch_servis_status_stay_on_top = on; });
        const bool wasVisible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (wasVisible)
            show();
    });
    connect(m_unlockBox, &QLineEdit::textChanged, this, &TFServisStatus::unlockTextChanged);
    connect(m_lockButton, &QPushButton::clicked, this, &TFServisStatus::lock);
}

// A ramp's group is shown only when that ramp is active in the inventory. Inside it, either the
// red "not connected" line or the detail labels are visible. A flag label appears only when the
// ramp is connected and its bit is set. The link addresses ramps 1 to 4, while the arrays here use
// 0 to 3. The roles line stays empty until the ramp has replied.
void TFServisStatus::refresh()
{
    const HardwareConfig &hw = m_link.hardware();
    for (int i = 0; i < 4; ++i) {
        RampGroup &g = m_rampGroups[i];
        const RampStatus &st = m_link.rampStatus(i + 1);
        g.box->setVisible(hw.Rampa[i].Aktivni);
        g.notConnected->setVisible(!st.connected);
        for (QLabel *l : { g.firmware, g.voltage, g.clock, g.roles })
            l->setVisible(st.connected);
        g.firmware->setText(st.firmware());
        g.voltage->setText(st.voltage());
        g.clock->setText(st.clock());
        g.roles->setText(st.replied ? QStringLiteral("For: ") + m_link.rolesText(i + 1) : QString());
        for (int bit = 0; bit < 4; ++bit)
            g.flags[bit]->setVisible(st.connected && st.flags[bit]);
    }
    const RelayStatus &relay = m_link.relayStatus();
    m_relayBox->setVisible(hw.Rele.Aktivni);
    m_relayNotConnected->setVisible(!relay.connected);
    m_relayFirmware->setVisible(relay.connected);
    m_relayFirmware->setText(relay.firmware());
    for (int i = 0; i < 4; ++i)
        m_relayInputs[i]->setVisible(relay.connected && relay.inputs[i]);

    // Same RX, TX, Open order as the rows built in createTimers().
    LinkTimer *timers[] = { &m_link.timerRx(), &m_link.timerTx(), &m_link.timerOpen() };
    for (int i = 0; i < 3; ++i)
        m_timerStates[i]->setText(timers[i]->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
}

void TFServisStatus::showLogs()
{
    QPlainTextEdit *memos[] = { m_passesMemo, m_errorsMemo };
    const QStringList *lines[] = { &m_link.passesLog().lines(), &m_link.errorLog().lines() };
    for (int i = 0; i < 2; ++i) {
        const int count = int(lines[i]->size());
        if (count < m_shownLines[i]) {
            memos[i]->clear();
            m_shownLines[i] = 0;
        }
        for (int n = m_shownLines[i]; n < count; ++n)
            memos[i]->appendPlainText(lines[i]->at(n));
        m_shownLines[i] = count;
    }
}

// Writes into the temporary folder under a fixed name per log, so each Tisk overwrites the
// previous file, then hands the file to the URL opener. On a failed write the error is shown and
// nothing is opened.
void TFServisStatus::saveLog(int which)
{
    const QString path = Paths::temp()
        + (which == 0 ? QStringLiteral("Rampy_a_rele_prujezdy.txt") : QStringLiteral("Chyby_na_portu.txt"));
    const ServiceLog &log = which == 0 ? m_link.passesLog() : m_link.errorLog();
    QString error;
    if (!log.save(path, &error)) {
        Prompt::message(QStringLiteral("Soubor ") + path + QStringLiteral(" nelze zapsat: ") + error,
            QStringLiteral("Chyba"), Prompt::Icon::Error);
        return;
    }
    m_openUrl(QUrl::fromLocalFile(path));
}

// The folder is created first, so the opener has something to show even before any log is written.
// A false return from the opener is reported as a warning.
void TFServisStatus::openLogFolder()
{
    const QString folder = Paths::log();
    QDir().mkpath(folder);
    if (!m_openUrl(QUrl::fromLocalFile(folder)))
        Prompt::message(QStringLiteral("Složku ") + folder + QStringLiteral(" nelze otevřít."), QStringLiteral("Chyba"),
            Prompt::Icon::Warning);
}

// Replaces the opener used by saveLog() and openLogFolder().
void TFServisStatus::setUrlOpener(UrlOpener opener)
{
    m_openUrl = std::move(opener);
}

// Asks for confirmation. Only Yes enables the timer chosen by its row (0 RX, 1 TX, 2 Open),
// followed by a refresh so the label reads "enabled" without waiting for the next tick.
void TFServisStatus::manualEnable(int which)
{
    static const char *const kQuestions[] = { "Opravdu chcete ručně otevřít RX časovač",
        "Opravdu chcete ručně otevřít TX časovač", "Opravdu chcete ručně otevřít Open časovač" };
    if (Prompt::question(
            QString::fromUtf8(kQuestions[which]), QStringLiteral("Otevřít časovač ?"), Prompt::Icon::Warning)
        != Prompt::Button::Yes)
        return;
    LinkTimer *timers[] = { &m_link.timerRx(), &m_link.timerTx(), &m_link.timerOpen() };
    timers[which]->setEnabled(true);
    refresh();
}

// Only a double click on the II label is consumed; every other event goes on to the default
// handling.
bool TFServisStatus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_unlockLabel && event->type() == QEvent::MouseButtonDblClick) {
        showUnlockBox();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The box is cleared on each opening, so text left from an earlier try does not count toward the
// match.
void TFServisStatus::showUnlockBox()
{
    m_unlockBox->clear();
    m_unlockPrompt->show();
    m_unlockBox->show();
    m_unlockBox->setFocus();
}

// Runs on every keystroke and compares the trimmed text with the stored word; nothing happens
// until they are equal. On a match the entry widgets and the II label are hidden, the ramp choice
// is refilled from the current inventory, and the simulation is shown with its lock button.
void TFServisStatus::unlockTextChanged(const QString &text)
{
    if (text.trimmed() != m_settings.ed_servis_simulace_heslo)
        return;
    m_unlockBox->clear();
    m_unlockBox->hide();
    m_unlockPrompt->hide();
    m_unlockLabel->hide();
    m_lockButton->show();
    refreshRampChoice();
    m_simulation->show();
}

// The unlock box was already cleared and hidden by the successful match, so unlocking again takes
// a new double click on II.
void TFServisStatus::lock()
{
    m_simulation->hide();
    m_lockButton->hide();
    m_unlockLabel->show();
}

// Uses isHidden() rather than isVisible(), so the answer does not depend on whether the panel
// window itself is shown.
bool TFServisStatus::simulationUnlocked() const
{
    return !m_simulation->isHidden();
}

// Rebuilds one entry per ramp in address order, so the combo index + 1 is the ramp address, which
// simulateKart() relies on. An active ramp's caption lists its roles: ramp 2 with Start and Časy
// reads "2 Start Časy" once the trailing space is trimmed. An inactive ramp reads "1 N/A" and its
// item is disabled in the combo's standard item model. The previous index is restored, or 0 when
// none was set.
void TFServisStatus::refreshRampChoice()
{
    const int previous = m_rampChoice->currentIndex();
    m_rampChoice->clear();
    const HardwareConfig &hw = m_link.hardware();
    auto *model = qobject_cast<QStandardItemModel *>(m_rampChoice->model());
    for (int i = 0; i < 4; ++i) {
        const TRampaHW &r = hw.Rampa[i];
        QString caption = QString::number(i + 1) + QStringLiteral(" ");
        if (r.Aktivni) {
            if (r.ProStart)
                caption += QStringLiteral("Start ");
            if (r.ProData)
                caption += QStringLiteral("Časy ");
            if (r.ProPITin)
                caption += QStringLiteral("PIT in ");
            if (r.ProPITout)
                caption += QStringLiteral("PIT out");
        } else {
            caption += QStringLiteral("N/A");
        }
        m_rampChoice->addItem(caption.trimmed(), i + 1);
        if (!r.Aktivni && model)
            model->item(i)->setEnabled(false);
    }
    m_rampChoice->setCurrentIndex(previous >= 0 ? previous : 0);
}

// The ramp address is the combo index + 1; a refusal from the link is shown after the call.
void TFServisStatus::simulateKart(int kart)
{
    UserMessage refusal;
    m_link.simulatePass(m_rampChoice->currentIndex() + 1, kart, &refusal);
    refusal.show();
}

const ServicePanelSettings &TFServisStatus::settings() const
{
    return m_settings;
}

// Copies the whole current settings, applies the change to the panel part and hands the copy back
// to the store. The change takes effect at once, but no file is written here.
void TFServisStatus::editSettings(const std::function<void(ServicePanelSettings &)> &change)
{
    ProgramSettings changed = m_programSettings.current();
    change(changed.servicePanel);
    m_programSettings.update(changed);
}

// Writes only the ServicePanel part of the program settings; report() is called on the save
// result.
void TFServisStatus::saveSettings()
{
    m_programSettings.save(ProgramSettingsPart::ServicePanel).report();
}

// Settings are saved before closed() is emitted, so receivers of closed() act after the write.
void TFServisStatus::closeEvent(QCloseEvent *event)
{
    saveSettings();
    Q_EMIT closed();
    QWidget::closeEvent(event);
}
