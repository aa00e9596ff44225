/*
 * Builds the settings page for the two TCP servers, the RMonitor feed and the hidden
 * external-server group, and turns each widget change into a changed copy of the program settings
 * sent through edited(). refresh() copies the settings into the widgets with m_updating set, so
 * those changes are not handed back. The port boxes go through setPort and portsEdited, which hand
 * both ports on together only while they differ. A clash is warned about when editing finishes,
 * through the zero-interval m_portWarning, and readyToCommit refuses the window's commit while it
 * lasts. The external settings live in m_ext and are edited directly; only saveExtSettings writes
 * them.
 */
#include "tcp/ui/tcppage.h"

#include "common/prompt.h"
#include "settings/programsettings.h"
#include "tcp/tcpservers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

namespace {

// With keyboard tracking off, valueChanged fires once a typed value is complete, not at every
// keystroke.
QSpinBox *spin(const QString &name, int min, int max)
{
    auto *s = new QSpinBox;
    s->setObjectName(name);
    s->setRange(min, max);
    s->setKeyboardTracking(false);
    return s;
}

} // namespace

TcpPage::TcpPage(const ProgramSettings &settings, TcpServers &servers, const QString &extIniPath, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_servers(servers)
    , m_extIniPath(extIniPath)
    , m_ext(loadExtTcpServerSettings(extIniPath))
{
    // The clash is checked again when the timer fires, because the ports may have changed since
    // editingFinished started it.
    m_portWarning.setSingleShot(true);
    m_portWarning.setInterval(0);
    connect(&m_portWarning, &QTimer::timeout, this, [this] {
        if (portsClash())
            warnPortClash();
    });
    createWidgets();
    connectWidgets();
    refresh();
}

TcpPage::~TcpPage()
{
    // The boxes go with the widget base, after this page's members: a box that loses the focus
    // then must not reach them.
    for (const ServerWidgets &w : m_widgets)
        if (w.port)
            w.port->disconnect(this);
}

QGroupBox *TcpPage::createServerGroup(int server)
{
    const bool led = server == 1;
    // server is 1 or 2. The suffix matches the settings' keys: ed_tcp_port for server 1,
    // ed_tcp_port2 for server 2.
    ServerWidgets &w = m_widgets[server - 1];
    const QString suffix = led ? QString() : QStringLiteral("2");
    auto *group = new QGroupBox(
        led ? QStringLiteral("TCP Server pro LED značku") : QStringLiteral("TCP Server 2 pro  WEB DATA"));
    auto *layout = new QVBoxLayout(group);
    w.enabled = new QCheckBox(QStringLiteral("Povolit TCP server"));
    w.enabled->setObjectName(QStringLiteral("ch_tcp_server") + suffix);
    layout->addWidget(w.enabled);

    w.parameters = new QGroupBox(QStringLiteral("Parametry"));
    w.parameters->setObjectName(QStringLiteral("tcpParameters") + QString::number(server));
    auto *grid = new QGridLayout(w.parameters);
    grid->addWidget(new QLabel(QStringLiteral("TCP Port:")), 0, 0);
    // Both server ports are offered in the range 1 to 9999.
    w.port = spin(QStringLiteral("ed_tcp_port") + suffix, 1, 9999);
    grid->addWidget(w.port, 0, 1);
    int row = 1;
    // Only server 1 gets brightness and display mode. connectWidgets uses m_brightness and
    // m_displayMode, so createServerGroup(1) must run before it.
    if (led) {
        grid->addWidget(new QLabel(QStringLiteral("Jas:")), row, 0);
        m_brightness = spin(QStringLiteral("ed_tcp_parametr1"), 1, 9999);
        grid->addWidget(m_brightness, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("( 0 -255 )")), row++, 2);
        grid->addWidget(new QLabel(QStringLiteral("Zobrazení:")), row, 0);
        m_displayMode = spin(QStringLiteral("ed_tcp_parametr2"), 0, 999);
        grid->addWidget(m_displayMode, row++, 1);
        auto *modes = new QLabel(QStringLiteral("0 = vypnuto\n1 = všechny body zapnuty\n2 = zobrazení ve 2 fontech\n"
                                                "3 = zobrazení ve 3 fontech\n4 = zobrazení v 1 fontu"));
        // The minimum height keeps all five lines of the modes label visible.
        modes->setMinimumHeight(modes->sizeHint().height());
        grid->addWidget(modes, row++, 1, 1, 2);
    }
    w.autoRestart = new QCheckBox(QStringLiteral("Automaticky re-aktivovat TCP server po jeho pádu"));
    w.autoRestart->setObjectName(
        led ? QStringLiteral("ch_auto_tcp_reactivate") : QStringLiteral("ch_auto_tcp_reactivate2"));
    grid->addWidget(w.autoRestart, row++, 0, 1, 3);
    w.restart = new QPushButton(QStringLiteral("Restart TCP serveru"));
    w.restart->setObjectName(QStringLiteral("tcpRestart") + QString::number(server));
    // setAutoDefault(false) keeps the button from becoming a dialog's default, which Enter would
    // press, for example when Enter completes a port.
    w.restart->setAutoDefault(false);
    grid->addWidget(w.restart, row, 0, 1, 2);
    // The auto-restart box and the restart button sit inside parameters, so they are hidden
    // together with it when the server is off.
    layout->addWidget(w.parameters);
    return group;
}

QGroupBox *TcpPage::createRMonitorGroup()
{
    auto *group = new QGroupBox(QStringLiteral("RMonitor (výsledkové tabule a aplikace)"));
    group->setObjectName(QStringLiteral("rmonitorGroup"));
    auto *row = new QHBoxLayout(group);
    m_rmonitorEnabled = new QCheckBox(QStringLiteral("Povolit RMonitor server"));
    m_rmonitorEnabled->setObjectName(QStringLiteral("ch_rmonitor"));
    row->addWidget(m_rmonitorEnabled);
    row->addWidget(new QLabel(QStringLiteral("TCP Port:")));
    m_rmonitorPort = spin(QStringLiteral("ed_rmonitor_port"), 1, 65535);
    row->addWidget(m_rmonitorPort);
    row->addStretch();
    return group;
}

void TcpPage::createWidgets()
{
    auto *layout = new QVBoxLayout(this);
    auto *servers = new QHBoxLayout;
    // Top alignment keeps each group at the top when the other one hides its parameters and gets
    // shorter.
    servers->addWidget(createServerGroup(1), 0, Qt::AlignTop);
    servers->addWidget(createServerGroup(2), 0, Qt::AlignTop);
    layout->addLayout(servers);
    layout->addWidget(createRMonitorGroup());

    m_detect = new QPushButton(QStringLiteral("Detekuj IP adresu na tomto PC "));
    m_detect->setObjectName(QStringLiteral("tcpDetectAddress"));
    m_detect->setAutoDefault(false);
    auto *detectRow = new QHBoxLayout;
    detectRow->addWidget(m_detect);
    detectRow->addStretch();
    layout->addLayout(detectRow);

    // Kept for the external companion program; not shown.
    m_extGroup = new QGroupBox(QStringLiteral("Parametry externího TCP serveru  ( externí program )"));
    m_extGroup->setObjectName(QStringLiteral("extTcpGroup"));
    auto *grid = new QGridLayout(m_extGroup);
    m_extAddress = new QLineEdit;
    m_extText = new QLineEdit;
    m_extPort = spin(QStringLiteral("Ext_TCPServer_port"), 1, 65535);
    m_extMaxClients = spin(QStringLiteral("Ext_TCPServer_max_clients"), 1, 9999);
    m_extDisconnect = spin(QStringLiteral("Ext_TCPServer_disconnect_after"), 0, 999999);
    grid->addWidget(new QLabel(QStringLiteral("IP adresa spojení: ")), 0, 0);
    grid->addWidget(m_extAddress, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Při žádosti o data posílat text:")), 1, 0);
    grid->addWidget(m_extText, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("TCP port externího TCP serveru:")), 2, 0);
    grid->addWidget(m_extPort, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Maximální počet klientů:")), 3, 0);
    grid->addWidget(m_extMaxClients, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Při nečinnosti odpojit klienta po (s):")), 4, 0);
    grid->addWidget(m_extDisconnect, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("( 0 = nikdy )")), 4, 2);
    // Although hidden, the group is still filled by refresh and wired in connectWidgets, so the
    // values in m_ext stay editable and are kept.
    m_extGroup->setVisible(false);
    layout->addWidget(m_extGroup);
    layout->addStretch();
}

void TcpPage::connectWidgets()
{
    for (int server : { 1, 2 }) {
        ServerWidgets &w = m_widgets[server - 1];
        connect(w.enabled, &QCheckBox::toggled, this, [this, server](bool on) {
            // m_updating stops refresh's own setChecked from being handed back as an edit.
            if (!m_updating)
                setServerEnabled(server, on);
        });
        // Without keyboard tracking the box hands its value on when it is complete: Enter, the
        // focus leaving it, an arrow step.
        connect(w.port, &QSpinBox::valueChanged, this, [this, server](int port) {
            if (!m_updating)
                setPort(server, port);
        });
        // The clash is warned about only when a box's editing ends; an arrow step onto the other
        // port's value is held back silently until then.
        connect(w.port, &QSpinBox::editingFinished, this, [this] {
            if (portsClash())
                m_portWarning.start();
        });
        connect(w.autoRestart, &QCheckBox::toggled, this, [this, server](bool on) {
            if (m_updating)
                return;
            ProgramSettings s = m_settings;
            (server == 1 ? s.ch_auto_tcp_reactivate : s.ch_auto_tcp_reactivate2) = on;
            commit(s);
        });
        connect(w.restart, &QPushButton::clicked, this, [this, server] { restartServer(server); });
    }
    // This handler and the ones below have no m_updating check of their own; they rely on commit's
    // check to ignore refresh's setValue and setChecked calls.
    connect(m_brightness, &QSpinBox::valueChanged, this, [this](int v) {
        ProgramSettings s = m_settings;
        s.ed_tcp_parametr1 = v;
        commit(s);
    });
    connect(m_displayMode, &QSpinBox::valueChanged, this, [this](int v) {
        ProgramSettings s = m_settings;
        s.ed_tcp_parametr2 = v;
        commit(s);
    });
    connect(m_rmonitorEnabled, &QCheckBox::toggled, this, [this](bool on) {
        ProgramSettings s = m_settings;
        s.ch_rmonitor = on;
        commit(s);
    });
    connect(m_rmonitorPort, &QSpinBox::valueChanged, this, [this](int port) {
        ProgramSettings s = m_settings;
        s.ed_rmonitor_port = port;
        commit(s);
    });
    connect(m_detect, &QPushButton::clicked, this, &TcpPage::detectAddress);
    // The external fields change only m_ext and emit nothing; they reach the disk only through
    // saveExtSettings.
    connect(m_extAddress, &QLineEdit::editingFinished, this,
        [this] { m_ext.Ext_TCPServer_toLaporaIP = m_extAddress->text(); });
    connect(
        m_extText, &QLineEdit::editingFinished, this, [this] { m_ext.Ext_TCPServer_toLaporaText = m_extText->text(); });
    connect(m_extPort, &QSpinBox::valueChanged, this, [this](int v) { m_ext.Ext_TCPServer_port = v; });
    connect(m_extMaxClients, &QSpinBox::valueChanged, this, [this](int v) { m_ext.Ext_TCPServer_max_clients = v; });
    connect(
        m_extDisconnect, &QSpinBox::valueChanged, this, [this](int v) { m_ext.Ext_TCPServer_disconnect_after = v; });
}

void TcpPage::refresh()
{
    // A pending clash warning is dropped, since the boxes are about to show the settings' own
    // ports.
    m_portWarning.stop();
    // While m_updating is set, the signals raised by the setters below hand nothing on, so no
    // edited() goes out with half-copied values.
    m_updating = true;
    const bool enabled[2] = { m_settings.ch_tcp_server, m_settings.ch_tcp_server2 };
    const int ports[2] = { m_settings.ed_tcp_port, m_settings.ed_tcp_port2 };
    const bool autoRestart[2] = { m_settings.ch_auto_tcp_reactivate, m_settings.ch_auto_tcp_reactivate2 };
    for (int i = 0; i < 2; ++i) {
        m_widgets[i].enabled->setChecked(enabled[i]);
        // A server's parameters are shown only while it is enabled, as setServerEnabled also does.
        m_widgets[i].parameters->setVisible(enabled[i]);
        m_widgets[i].port->setValue(ports[i]);
        m_widgets[i].autoRestart->setChecked(autoRestart[i]);
    }
    m_brightness->setValue(m_settings.ed_tcp_parametr1);
    m_displayMode->setValue(m_settings.ed_tcp_parametr2);
    m_rmonitorEnabled->setChecked(m_settings.ch_rmonitor);
    m_rmonitorPort->setValue(m_settings.ed_rmonitor_port);
    m_extAddress->setText(m_ext.Ext_TCPServer_toLaporaIP);
    m_extText->setText(m_ext.Ext_TCPServer_toLaporaText);
    m_extPort->setValue(m_ext.Ext_TCPServer_port);
    m_extMaxClients->setValue(m_ext.Ext_TCPServer_max_clients);
    m_extDisconnect->setValue(m_ext.Ext_TCPServer_disconnect_after);
    m_updating = false;
}

void TcpPage::commit(const ProgramSettings &changed)
{
    // This check covers every caller, including handlers that do not test m_updating themselves.
    if (m_updating)
        return;
    Q_EMIT edited(changed);
}

void TcpPage::setServerEnabled(int server, bool enabled)
{
    ProgramSettings s = m_settings;
    (server == 1 ? s.ch_tcp_server : s.ch_tcp_server2) = enabled;
    // The servers follow the settings' owner: the server starts or stops with the change.
    commit(s);
    m_widgets[server - 1].parameters->setVisible(enabled);
}

void TcpPage::restartServer(int server)
{
    // Restart starts from m_settings, not from the boxes, so a clashing port that was never handed
    // on is never used.
    if (server == 1)
        m_servers.startServer1();
    else
        m_servers.startServer2();
}

void TcpPage::setPort(int server, int port)
{
    // Tests may pass a value the box does not hold. The box is then set with m_updating raised, so
    // its valueChanged does not re-enter setPort. std::exchange brings back the earlier flag
    // afterwards.
    QSpinBox *box = m_widgets[server - 1].port;
    if (box->value() != port) {
        const bool updating = std::exchange(m_updating, true);
        box->setValue(port);
        m_updating = updating;
    }
    portsEdited();
}

bool TcpPage::portsClash() const
{
    // Compares the boxes, not the settings, so a port still held back in its box counts.
    return m_widgets[0].port->value() == m_widgets[1].port->value();
}

void TcpPage::portsEdited()
{
    // Both boxes are handed on together once they differ: a port left equal to the other's waits
    // in its box until one of them changes.
    if (portsClash())
        return;
    // Example: the settings hold 100 and 200, and box 1 is set to 200, which clashes, so nothing
    // is handed on. Box 2 is then set to 300, and 200 and 300 go out together.
    const int port1 = m_widgets[0].port->value();
    const int port2 = m_widgets[1].port->value();
    // Nothing is emitted when both boxes match the settings again, for example after a port is
    // edited back to its old value.
    if (port1 == m_settings.ed_tcp_port && port2 == m_settings.ed_tcp_port2)
        return;
    ProgramSettings s = m_settings;
    s.ed_tcp_port = port1;
    s.ed_tcp_port2 = port2;
    commit(s);
}

bool TcpPage::readyToCommit()
{
    // interpretText makes a value still being typed count. This can emit valueChanged and so
    // commit through setPort before the check below.
    for (const ServerWidgets &w : m_widgets)
        w.port->interpretText();
    // The pending warning is dropped here, so a click that both left the box and pressed the
    // commit button warns only once, from this method.
    m_portWarning.stop();
    if (!portsClash())
        return true;
    warnPortClash();
    return false;
}

void TcpPage::warnPortClash()
{
    Prompt::message(QStringLiteral("Číslo portu TCP serveru 1 a 2 nemůže být stená"),
        QStringLiteral("Chybné číslo portu !"), Prompt::Icon::Warning);
}

void TcpPage::addPane(QWidget *pane)
{
    // Relies on the layout being createWidgets' QVBoxLayout with its closing stretch as the last
    // item. Panes added one after another keep their order above the stretch.
    auto *box = static_cast<QVBoxLayout *>(layout());
    // Before the closing stretch.
    box->insertWidget(box->count() - 1, pane);
}

void TcpPage::detectAddress()
{
    const QString address = TcpServers::localAddress();
    // An empty address from localAddress shows as a "No. IP Address" text on the button itself.
    m_detect->setText(address.isEmpty() ? QStringLiteral("No. IP Address") : QStringLiteral("IP address: ") + address);
}

bool TcpPage::saveExtSettings()
{
    // Writes m_ext together with the program settings, and returns report()'s result on the
    // outcome to the settings window.
    return saveExtTcpServerSettings(m_ext, m_settings, m_extIniPath).report();
}
