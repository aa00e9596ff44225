/*
 * Shows and edits the web server's on/off and port, and shows its state, address and QR code. A
 * user's change goes through setEnabledServer or setPort into commit. commit puts a changed copy
 * into the settings store, saves the Web part and refreshes. m_settings is bound to the store's
 * current web settings, so refresh reads what commit just put there. refresh also runs on the
 * process's status and client signals, and it sets the widgets under m_updating so their own
 * signals do not commit again.
 */
#include "web/ui/webserverpane.h"

#include "common/prompt.h"
#include "common/qrcode.h"
#include "settings/programsettingsstore.h"
#include "tcp/tcpservers.h"
#include "web/livewebprocess.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpinBox>

WebServerPane::WebServerPane(LiveWebProcess &server, ProgramSettingsStore &settings, QWidget *parent)
    : QGroupBox(QStringLiteral("Živé výsledky na mobilech (webový server)"), parent)
    , m_server(server)
    , m_programSettings(settings)
    , m_settings(settings.current().web)
{
    setObjectName(QStringLiteral("webServerPane"));
    auto *grid = new QGridLayout(this);
    m_enabled = new QCheckBox(QStringLiteral("Povolit webový server"));
    m_enabled->setObjectName(QStringLiteral("ch_web_server"));
    grid->addWidget(m_enabled, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Port:")), 1, 0);
    m_port = new QSpinBox;
    m_port->setObjectName(QStringLiteral("ed_web_port"));
    m_port->setRange(1, 65535);
    // valueChanged fires only when editing ends, so typing "8080" does not commit and save 8, 80
    // and 808 first.
    m_port->setKeyboardTracking(false);
    grid->addWidget(m_port, 1, 1);
    m_state = new QLabel;
    m_state->setObjectName(QStringLiteral("webServerState"));
    m_state->setWordWrap(true);
    grid->addWidget(m_state, 2, 0, 1, 2);
    m_address = new QLabel;
    m_address->setObjectName(QStringLiteral("webServerAddress"));
    m_address->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_address->setOpenExternalLinks(true);
    QFont big = m_address->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    m_address->setFont(big);
    grid->addWidget(m_address, 3, 0, 1, 2);
    m_qr = new QLabel;
    m_qr->setObjectName(QStringLiteral("webServerQr"));
    // The QR code spans rows 0 to 4 of its own column, beside the controls.
    grid->addWidget(m_qr, 0, 2, 5, 1, Qt::AlignTop);
    grid->setColumnStretch(1, 1);

    // Without this guard, refresh setting the box would commit and save again.
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating)
            setEnabledServer(on);
    });
    connect(m_port, &QSpinBox::valueChanged, this, [this](int port) {
        if (!m_updating)
            setPort(port);
    });
    // The web process says later whether it listens, and when it ended and came back.
    connect(&m_server, &LiveWebProcess::statusChanged, this, &WebServerPane::refresh);
    connect(&m_server, &LiveWebProcess::clientsChanged, this, &WebServerPane::refresh);
    refresh();
}

void WebServerPane::setEnabledServer(bool on)
{
    // A copy, since m_settings is a const view into the store.
    WebServerSettings changed = m_settings;
    changed.ch_web_server = on;
    commit(changed);
}

void WebServerPane::setPort(int port)
{
    WebServerSettings changed = m_settings;
    changed.ed_web_port = port;
    commit(changed);
}

void WebServerPane::commit(const WebServerSettings &changed)
{
    ProgramSettings settings = m_programSettings.current();
    settings.web = changed;
    m_programSettings.update(settings);
    // Only the Web part is written; the change is already in effect even when saving fails.
    const SettingsSave saved = m_programSettings.save(ProgramSettingsPart::Web);
    if (!saved)
        Prompt::message(QStringLiteral("Nastavení webového serveru se nepodařilo uložit.\r") + saved.reason,
            QStringLiteral("Chyba"), Prompt::Icon::Error);
    // Runs after a failed save too, so the widgets show the values in effect.
    refresh();
}

void WebServerPane::refresh()
{
    // The flag silences both lambdas while the widgets take the stored values.
    m_updating = true;
    m_enabled->setChecked(m_settings.ch_web_server);
    m_port->setValue(m_settings.ed_web_port);
    m_updating = false;

    // The server may also run without its setting (the demo starts it on its own).
    const bool active = m_server.isActive();
    // Five states. Listening; active but not listening yet; enabled, not active and no error (a
    // restart); enabled with an error; otherwise off.
    if (active && m_server.isListening())
        m_state->setText(QStringLiteral("Běží (připojených mobilů: %1), stránku otevřete na mobilu v této síti:")
                             .arg(m_server.clientCount()));
    else if (active)
        m_state->setText(QStringLiteral("Spouští se, stránka bude na adrese:"));
    else if (m_settings.ch_web_server && m_server.lastError().isEmpty())
        m_state->setText(QStringLiteral("Webový server se znovu spouští…"));
    else if (m_settings.ch_web_server)
        m_state->setText(QStringLiteral("Nelze spustit: ") + m_server.lastError());
    else
        m_state->setText(QStringLiteral("Vypnuto"));
    // Red only when the setting asks for the server and it is not running.
    m_state->setStyleSheet(m_settings.ch_web_server && !active ? QStringLiteral("color: red") : QString());

    QString host = TcpServers::localAddress();
    // Without a local address the page is shown on the loopback address.
    if (host.isEmpty())
        host = QStringLiteral("127.0.0.1");
    const QString url = LiveWebProcess::pageAddress(host, active ? m_server.port() : quint16(m_settings.ed_web_port));
    if (active) {
        // The link's text and target are both the escaped URL, and clicking it opens the browser.
        m_address->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(url.toHtmlEscaped()));
        m_qr->setPixmap(QPixmap::fromImage(qrImage(url, 5)));
    } else {
        // Address and QR code appear only while the server is active.
        m_address->clear();
        m_qr->clear();
    }
}

QString WebServerPane::addressText() const
{
    return m_address->text();
}

bool WebServerPane::hasQrCode() const
{
    // False when the server is not active, and also when the URL could not be encoded.
    return !m_qr->pixmap().isNull();
}

QString WebServerPane::stateText() const
{
    return m_state->text();
}
