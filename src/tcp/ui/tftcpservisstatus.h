#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QTimer;
class TcpServerChannel;
class TcpServers;

// "Servisní Status TCP Serverů": a page per server with its status, its clients, its data,
// connection and error logs, and the command that sends the current data to every client. The
// logs are the servers' own (trimmed by their supervision); the window shows them while it is
// visible, adding only the lines that are new.
class TFTCPServisStatus : public QWidget
{
    Q_OBJECT

public:
    TFTCPServisStatus(TcpServers &servers, const QString &programIni, QWidget *parent = nullptr);

    // "Vždy nahoře" (ch_tcp_status_stay_on_top in section TCP of lapora.ini).
    bool stayOnTop() const;
    void setStayOnTop(bool on);

    // The page's commands (tests call them).
    void sendToAll(int server);
    // "Copy" of server 2's data log: true when something was copied.
    bool copyDataLog();
    void clearLog(int server, int log); // 0 data, 1 connection, 2 errors

    // Shows what the servers hold now (the status and the logs).
    void refreshNow();
    QString statusText(int server) const;
    QString clientCountText(int server) const;
    QString addressText(int server) const;
    int clientRows(int server) const;
    QString logText(int server, int log) const;
    bool dataLogHidden() const;
    void setDataLogHidden(bool hidden);

Q_SIGNALS:
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct LogView {
        QPlainTextEdit *edit = nullptr;
        qsizetype shown = 0;
        const QStringList *source = nullptr;
    };
    struct Page {
        TcpServerChannel *server = nullptr;
        QLabel *status = nullptr;
        QLabel *clients = nullptr;
        QLabel *address = nullptr;
        QTableWidget *clientTable = nullptr;
        LogView logs[3];
        QPushButton *send = nullptr;
    };

    QWidget *createPage(int server);
    void scheduleRefresh();
    void refreshStatus(int server);
    void refreshClients(int server);
    static void refreshLog(LogView &view);
    void saveStayOnTop();

    TcpServers &m_servers;
    QString m_programIni;
    Page m_pages[2];
    QTabWidget *m_tabs = nullptr;
    QCheckBox *m_stayOnTop = nullptr;
    QCheckBox *m_hideData = nullptr;
    QWidget *m_dataBox2 = nullptr;
    QPushButton *m_copy = nullptr;
    QTimer *m_refreshTimer = nullptr;
    QString m_localAddress = QStringLiteral("unknown");
};
