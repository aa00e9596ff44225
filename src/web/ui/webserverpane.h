#pragma once

#include "settings/webserversettings.h"

#include <QGroupBox>

class LiveWebProcess;
class ProgramSettingsStore;
class QCheckBox;
class QLabel;
class QSpinBox;

// The live results web server on the page "TCP Servery": on/off and the port (section Web of
// lapora.ini, a part of the program settings, written at each change; the server follows the
// settings' owner), the page's full address and its QR code, so the operator can show it on a
// big screen for spectators to scan.
class WebServerPane : public QGroupBox
{
    Q_OBJECT

public:
    WebServerPane(LiveWebProcess &server, ProgramSettingsStore &settings, QWidget *parent = nullptr);

    void setEnabledServer(bool on);
    void setPort(int port);
    // The address, the QR code and the state as they are now.
    void refresh();
    QString addressText() const;
    bool hasQrCode() const;
    QString stateText() const;

private:
    // The changed copy of the web settings: in effect (the server follows), then written.
    void commit(const WebServerSettings &changed);

    LiveWebProcess &m_server;
    ProgramSettingsStore &m_programSettings;
    const WebServerSettings &m_settings; // m_programSettings.current().web
    bool m_updating = false;
    QCheckBox *m_enabled = nullptr;
    QSpinBox *m_port = nullptr;
    QLabel *m_address = nullptr;
    QLabel *m_qr = nullptr;
    QLabel *m_state = nullptr;
};
