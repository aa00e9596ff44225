#pragma once

#include "web/webserversettings.h"

#include <QGroupBox>

class LiveWebProcess;
class QCheckBox;
class QLabel;
class QSpinBox;

// The live results web server on the page "TCP Servery": on/off and the port (section Web of
// lapora.ini, written at each change), the page's full address and its QR code, so the operator
// can show it on a big screen for spectators to scan.
class WebServerPane : public QGroupBox
{
    Q_OBJECT

public:
    WebServerPane(LiveWebProcess &server, const QString &iniPath, QWidget *parent = nullptr);

    void setEnabledServer(bool on);
    void setPort(int port);
    // The address, the QR code and the state as they are now.
    void refresh();
    QString addressText() const;
    bool hasQrCode() const;
    QString stateText() const;

private:
    void save();

    LiveWebProcess &m_server;
    QString m_iniPath;
    WebServerSettings m_settings;
    bool m_updating = false;
    QCheckBox *m_enabled = nullptr;
    QSpinBox *m_port = nullptr;
    QLabel *m_address = nullptr;
    QLabel *m_qr = nullptr;
    QLabel *m_state = nullptr;
};
