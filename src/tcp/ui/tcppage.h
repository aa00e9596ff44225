#pragma once

#include "common/ui/commitcheck.h"
#include "tcp/exttcpserversettings.h"

#include <QTimer>
#include <QWidget>

struct ProgramSettings;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TcpServers;

// The page "TCP Servery" of the settings window: both servers' settings (section TCP of
// lapora.ini), their restart, the local address, and the kept settings of the external
// companion server (ext_tcp_server.ini, their group hidden). Like the other pages it hands a
// changed copy of the program settings to edited(); the servers follow the settings' owner, so
// switching a server on or off starts or stops it at once. The restart buttons act on the servers
// directly.
//
// The two servers never share a port. A port is checked when its value is complete (Enter, the
// focus leaving the box, "&OK", "Použít"), never while it is typed: two equal ports are not
// handed on, the operator is told, and the window refuses to commit until they differ. Neither
// port is ever changed behind the operator's back.
class TcpPage : public QWidget, public CommitCheck
{
    Q_OBJECT

public:
    TcpPage(const ProgramSettings &settings, TcpServers &servers, const QString &extIniPath, QWidget *parent = nullptr);
    ~TcpPage() override;

    void refresh();
    // Writes ext_tcp_server.ini (the settings window saves or closes).
    bool saveExtSettings();
    const ExtTcpServerSettings &extSettings() const { return m_ext; }

    // What the buttons and edits do (tests call them).
    void setServerEnabled(int server, bool enabled);
    void restartServer(int server);
    // A port as the box hands it on (an arrow step, or a typed value when it is complete). Equal
    // ports are kept in the boxes only.
    void setPort(int server, int port);
    // "&OK" and "Použít": a value still being typed counts; equal ports are told and refused.
    bool readyToCommit() override;
    bool portsClash() const;
    void detectAddress();
    // A further group under the servers' (the live results web server).
    void addPane(QWidget *pane);

Q_SIGNALS:
    void edited(const ProgramSettings &changed);

private:
    void createWidgets();
    void connectWidgets();
    QGroupBox *createServerGroup(int server);
    QGroupBox *createRMonitorGroup();
    void commit(const ProgramSettings &changed);
    void portsEdited();
    void warnPortClash();

    struct ServerWidgets {
        QCheckBox *enabled = nullptr;
        QGroupBox *parameters = nullptr;
        QSpinBox *port = nullptr;
        QCheckBox *autoRestart = nullptr;
        QPushButton *restart = nullptr;
    };

    const ProgramSettings &m_settings;
    TcpServers &m_servers;
    QString m_extIniPath;
    ExtTcpServerSettings m_ext;
    bool m_updating = false;
    // The warning after a box was left with a clashing port: after the event that left it, so
    // that "&OK" pressed by that very click or Enter tells it once.
    QTimer m_portWarning;

    ServerWidgets m_widgets[2];
    // The RMonitor feed (section RMonitor): on/off and its port, handed on like the others.
    QCheckBox *m_rmonitorEnabled = nullptr;
    QSpinBox *m_rmonitorPort = nullptr;
    QSpinBox *m_brightness = nullptr;
    QSpinBox *m_displayMode = nullptr;
    QPushButton *m_detect = nullptr;
    QGroupBox *m_extGroup = nullptr;
    QLineEdit *m_extAddress = nullptr;
    QLineEdit *m_extText = nullptr;
    QSpinBox *m_extPort = nullptr;
    QSpinBox *m_extMaxClients = nullptr;
    QSpinBox *m_extDisconnect = nullptr;
};
