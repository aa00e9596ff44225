/*
 * A separate window that shows, for servers 1 and 2, the ON/OFF state, the client count and table,
 * the local address, and the data, connection and error logs, with buttons to clear a log or send
 * to all clients. Each log view appends only the lines added since its last refresh, counted in
 * LogView::shown, and starts over when its source list gets shorter. Refreshes are merged by a 200
 * ms single-shot timer, which the channels' log and client signals and TcpServers::statusChanged
 * start while the window is visible. showEvent reads the address again and rebuilds every view.
 * The stay-on-top choice is read from the program ini at construction and written back on close.
 */
#include "tcp/ui/tftcpservisstatus.h"

#include "common/prompt.h"
#include "settings/programsettingsstore.h"
#include "tcp/ledrecord.h"
#include "tcp/tcpservers.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("TCP");
const QString kStayOnTop = QStringLiteral("ch_tcp_status_stay_on_top");
// Log indexes 0 to 2 follow this order in createPage, clearLog and logText: data, connection,
// errors.
const char *const kLogTitles[3] = { "Data", "Connection Log", "Errors" };
} // namespace

TFTCPServisStatus::TFTCPServisStatus(TcpServers &servers, const QString &programIni, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_servers(servers)
    , m_programIni(programIni)
{
    setObjectName(QStringLiteral("TFTCPServisStatus"));
    setWindowTitle(QStringLiteral("Servisní Status TCP Serverů"));
    // The page pointers are set before createPage, which reads the logs through p.server.
    m_pages[0].server = &servers.server1();
    m_pages[1].server = &servers.server2();

    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget;
    m_tabs->addTab(createPage(1), QStringLiteral("TCP Server 1 - ( LED Značka )"));
    m_tabs->addTab(createPage(2), QStringLiteral("TCP Server 2 - ( Monitor 3 WEB )"));
    layout->addWidget(m_tabs);
    m_stayOnTop = new QCheckBox(QStringLiteral("Vždy nahoře"));
    m_stayOnTop->setObjectName(QStringLiteral("ch_tcp_status_stay_on_top"));
    layout->addWidget(m_stayOnTop);

    // Stays false if the reader leaves it unchanged.
    bool stayOnTop = false;
    ProgramSettingsStore::readKeys(
        m_programIni, [&stayOnTop](const IniKeyReader &reader) { reader.boolean(kSection, kStayOnTop, stayOnTop); });
    // Applied before toggled is connected; setStayOnTop brings the box in line itself.
    setStayOnTop(stayOnTop);
    connect(m_stayOnTop, &QCheckBox::toggled, this, &TFTCPServisStatus::setStayOnTop);

    // Busy servers change their logs many times a second: the window catches up at most five
    // times a second.
    m_refreshTimer = new QTimer(this);
    // Single-shot and not restarted while running: the first change starts the 200 ms wait, and
    // later changes in that time are picked up by the same refresh.
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(200);
    connect(m_refreshTimer, &QTimer::timeout, this, &TFTCPServisStatus::refreshNow);
    for (Page &p : m_pages) {
        connect(p.server, &TcpServerChannel::logsChanged, this, &TFTCPServisStatus::scheduleRefresh);
        connect(p.server, &TcpServerChannel::clientsChanged, this, &TFTCPServisStatus::scheduleRefresh);
    }
    // supervise's statusChanged also refreshes the window once a second while it is visible.
    connect(&servers, &TcpServers::statusChanged, this, &TFTCPServisStatus::scheduleRefresh);
    resize(900, 640);
}

QWidget *TFTCPServisStatus::createPage(int server)
{
    Page &p = m_pages[server - 1];
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *status = new QHBoxLayout;
    status->addWidget(new QLabel(QStringLiteral("TCP server status: ")));
    p.status = new QLabel;
    p.status->setObjectName(QStringLiteral("tcpStatus%1").arg(server));
    QFont bold = p.status->font();
    bold.setBold(true);
    p.status->setFont(bold);
    status->addWidget(p.status);
    status->addSpacing(24);
    status->addWidget(new QLabel(QStringLiteral("Počet připojených klientů:")));
    p.clients = new QLabel(QStringLiteral("0"));
    p.clients->setObjectName(QStringLiteral("tcpClients%1").arg(server));
    status->addWidget(p.clients);
    status->addSpacing(24);
    status->addWidget(new QLabel(QStringLiteral("IP:")));
    // m_localAddress is still empty here; showEvent fills it in and refreshStatus writes it to the
    // label.
    p.address = new QLabel(m_localAddress);
    p.address->setObjectName(QStringLiteral("tcpAddress%1").arg(server));
    status->addWidget(p.address);
    status->addStretch();
    layout->addLayout(status);

    p.clientTable = new QTableWidget(0, 5);
    p.clientTable->setObjectName(QStringLiteral("tcpClientList%1").arg(server));
    p.clientTable->setHorizontalHeaderLabels({ QStringLiteral("Čas připojení"), QStringLiteral("ID"),
        QStringLiteral("IP adresa"), QStringLiteral("Remote port"), QStringLiteral("Socket handle") });
    p.clientTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p.clientTable->verticalHeader()->setVisible(false);
    p.clientTable->horizontalHeader()->setStretchLastSection(true);
    p.clientTable->setMaximumHeight(140);
    layout->addWidget(p.clientTable);

    // The views keep pointers to the channel's own lists and read them in place at each refresh.
    const QStringList *sources[3] = { &p.server->dataLog, &p.server->connectionLog, &p.server->errorLog };
    auto *logs = new QHBoxLayout;
    for (int log = 0; log < 3; ++log) {
        auto *box = new QGroupBox(QString::fromLatin1(kLogTitles[log]));
        auto *boxLayout = new QVBoxLayout(box);
        LogView &view = p.logs[log];
        view.source = sources[log];
        view.edit = new QPlainTextEdit;
        view.edit->setObjectName(QStringLiteral("tcpLog%1_%2").arg(server).arg(log));
        view.edit->setReadOnly(true);
        view.edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        // Each box holds one block more than its log's trim limit: 10001 for server 2's data log,
        // 1001 for the others.
        view.edit->setMaximumBlockCount(
            server == 2 && log == 0 ? TcpServers::kDataLogLimit2 + 1 : TcpServers::kOtherLogLimit + 1);
        QFont mono(QStringLiteral("Monospace"));
        mono.setStyleHint(QFont::TypeWriter);
        view.edit->setFont(mono);
        boxLayout->addWidget(view.edit);
        auto *buttons = new QHBoxLayout;
        auto *clear = new QPushButton(QStringLiteral("Smaž"));
        clear->setObjectName(QStringLiteral("tcpClear%1_%2").arg(server).arg(log));
        connect(clear, &QPushButton::clicked, this, [this, server, log] { clearLog(server, log); });
        buttons->addWidget(clear);
        // Server 2's data box starts hidden with its box checked, and refreshNow skips it while it
        // is hidden.
        if (server == 2 && log == 0) {
            m_hideData = new QCheckBox(QStringLiteral("Skrýt data"));
            m_hideData->setObjectName(QStringLiteral("tcpHideData"));
            m_hideData->setChecked(true);
            m_copy = new QPushButton(QStringLiteral("Copy"));
            m_copy->setObjectName(QStringLiteral("tcpCopy"));
            connect(m_copy, &QPushButton::clicked, this, &TFTCPServisStatus::copyDataLog);
            connect(m_hideData, &QCheckBox::toggled, this, &TFTCPServisStatus::setDataLogHidden);
            buttons->addWidget(m_hideData);
            buttons->addWidget(m_copy);
            m_dataBox2 = view.edit;
            view.edit->setVisible(false);
        }
        buttons->addStretch();
        boxLayout->addLayout(buttons);
        // The data log's box gets twice the stretch of the other two.
        logs->addWidget(box, log == 0 ? 2 : 1);
    }
    layout->addLayout(logs, 1);

    p.send = new QPushButton(QStringLiteral("Odešli data všem připojeným klientům"));
    p.send->setObjectName(QStringLiteral("tcpSend%1").arg(server));
    connect(p.send, &QPushButton::clicked, this, [this, server] { sendToAll(server); });
    layout->addWidget(p.send, 0, Qt::AlignLeft);
    return page;
}

bool TFTCPServisStatus::stayOnTop() const
{
    return m_stayOnTop->isChecked();
}

void TFTCPServisStatus::setStayOnTop(bool on)
{
    // Setting the box emits toggled, which calls this method again; this check ends that second
    // call without another setChecked.
    if (m_stayOnTop->isChecked() != on)
        m_stayOnTop->setChecked(on);
    // Changing a window flag hides a visible widget in Qt, so the window is shown again if it was
    // visible.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show();
}

void TFTCPServisStatus::sendToAll(int server)
{
    // The manual send for server 1 uses the kind Answer, so the running flag comes from the
    // engine's state, as it does for a client request.
    if (server == 1)
        m_servers.pushLed(TLedZnackaData::Answer);
    else
        m_servers.pushWeb();
}

bool TFTCPServisStatus::copyDataLog()
{
    // Copies from the log itself, not from the box, so it works while the box is hidden.
    const QStringList &log = m_servers.server2().dataLog;
    if (log.isEmpty()) {
        Prompt::message(QStringLiteral("Box neobsahuje žádné údaje pro zkopírování !"), QStringLiteral("Chyba"),
            Prompt::Icon::Error);
        return false;
    }
    QApplication::clipboard()->setText(log.join(u'\n'));
    Prompt::message(QStringLiteral("Obsah boxu byl zkopírován do schránky"), QStringLiteral("Kopírování dokončeno"),
        Prompt::Icon::Information);
    return true;
}

void TFTCPServisStatus::clearLog(int server, int log)
{
    TcpServerChannel &s = *m_pages[server - 1].server;
    QStringList *logs[3] = { &s.dataLog, &s.connectionLog, &s.errorLog };
    logs[log]->clear();
    // The immediate refresh sees the shorter list, so refreshLog clears the box.
    refreshNow();
}

bool TFTCPServisStatus::dataLogHidden() const
{
    return m_hideData->isChecked();
}

void TFTCPServisStatus::setDataLogHidden(bool hidden)
{
    if (m_hideData->isChecked() != hidden)
        m_hideData->setChecked(hidden);
    m_dataBox2->setVisible(!hidden);
    refreshNow();
}

void TFTCPServisStatus::scheduleRefresh()
{
    // A hidden window starts no timer; showEvent catches up when it is shown.
    if (isVisible() && !m_refreshTimer->isActive())
        m_refreshTimer->start();
}

void TFTCPServisStatus::refreshNow()
{
    for (int server : { 1, 2 }) {
        refreshStatus(server);
        refreshClients(server);
        Page &p = m_pages[server - 1];
        for (int log = 0; log < 3; ++log) {
            if (server == 2 && log == 0 && dataLogHidden())
                continue;
            refreshLog(p.logs[log]);
        }
    }
}

void TFTCPServisStatus::refreshStatus(int server)
{
    Page &p = m_pages[server - 1];
    const bool on = p.server->isActive();
    p.status->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    p.status->setStyleSheet(on ? QStringLiteral("color: green") : QStringLiteral("color: red"));
    // An inactive server shows 0, whatever the channel still reports.
    p.clients->setText(QString::number(on ? p.server->clientCount() : 0));
    p.address->setText(m_localAddress);
}

void TFTCPServisStatus::refreshClients(int server)
{
    Page &p = m_pages[server - 1];
    const auto &clients = p.server->clients();
    // No rows are shown while the server is inactive. setRowCount drops surplus rows, and existing
    // items are reused, so only new rows create items.
    const int rows = p.server->isActive() ? int(clients.size()) : 0;
    p.clientTable->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const TcpServerChannel::Client &c = clients[r];
        const QString cells[5]
            = { c.connectTime, QString::number(c.id), c.address, QString::number(c.port), QString::number(c.handle) };
        for (int col = 0; col < 5; ++col) {
            QTableWidgetItem *item = p.clientTable->item(r, col);
            if (!item) {
                item = new QTableWidgetItem;
                p.clientTable->setItem(r, col, item);
            }
            item->setText(cells[col]);
        }
    }
    if (rows > 0)
        p.clientTable->resizeColumnsToContents();
}

void TFTCPServisStatus::refreshLog(LogView &view)
{
    const QStringList &lines = *view.source;
    // Example: 1000 lines are shown and the log is trimmed to 900, so the box is cleared and all
    // 900 lines are appended again.
    if (lines.size() < view.shown) {
        // The log was emptied (trimmed or "Smaž"): start again.
        view.edit->clear();
        view.shown = 0;
    }
    if (lines.size() == view.shown)
        return;
    view.edit->appendPlainText(lines.mid(view.shown).join(u'\n'));
    view.shown = lines.size();
}

void TFTCPServisStatus::showEvent(QShowEvent *event)
{
    // The address is looked up at each show, not at each refresh.
    m_localAddress = TcpServers::localAddress();
    if (m_localAddress.isEmpty())
        m_localAddress = QStringLiteral("unknown");
    // The logs changed unseen while the window was hidden: they are shown afresh.
    for (Page &p : m_pages)
        for (LogView &view : p.logs) {
            view.edit->clear();
            view.shown = 0;
        }
    refreshNow();
    QWidget::showEvent(event);
}

void TFTCPServisStatus::closeEvent(QCloseEvent *event)
{
    // The choice is saved before the base close handling, and closed() is emitted last.
    saveStayOnTop();
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

void TFTCPServisStatus::saveStayOnTop()
{
    const bool on = stayOnTop();
    ProgramSettingsStore::writeKeys(m_programIni, [on](const IniKeyWriter &writer) {
        writer.boolean(kSection, kStayOnTop, on);
    }).tell();
}

QString TFTCPServisStatus::statusText(int server) const
{
    // This reader and the ones below return what the widgets show as of the last refresh, not the
    // servers' live state.
    return m_pages[server - 1].status->text();
}

QString TFTCPServisStatus::clientCountText(int server) const
{
    return m_pages[server - 1].clients->text();
}

QString TFTCPServisStatus::addressText(int server) const
{
    return m_pages[server - 1].address->text();
}

int TFTCPServisStatus::clientRows(int server) const
{
    return m_pages[server - 1].clientTable->rowCount();
}

QString TFTCPServisStatus::logText(int server, int log) const
{
    return m_pages[server - 1].logs[log].edit->toPlainText();
}
