#pragma once

#include "settings/webserversettings.h"
#include "web/liveracefeed.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class PassingsSource;
class QProcess;
struct ProgramSettings;

// The console's side of the live results web server. The server runs in its own process
// (lapora-live), so nothing a web client does can reach the console's memory, open files or event
// loop. This object starts that process, hands it each new race JSON on its standard input and
// reads its status lines ("listening PORT", "error TEXT", "clients N", "log TEXT") from its
// standard output.
//
// It never waits on the process: a JSON is written only when the previous one has been taken;
// until then only the newest is kept. A process that ends while it should run is started again
// after a back-off (1 s, doubling up to 30 s; back to 1 s after a minute of running), with one log
// line. The race engine feeds feed(); "seq" belongs to the console, so a restarted process goes on
// with the same sequence.
//
// The counted passes go to the process as well, each as a line "pass JSON" (PassingJson), in the
// order of their sequence numbers and without a gap: a new process gets the latest
// kPassingsWindow of them, then each pass the backup has committed since. They are read from the
// passings source (the running-race backup) after each push of the race, never more than
// kPassingsBacklog bytes ahead of what the process has read: what waits stays in the backup.
class LiveWebProcess : public QObject
{
    Q_OBJECT

public:
    static constexpr int kLogLimit = 1000;
    static constexpr qint64 kFirstBackOffMs = 1000;
    static constexpr qint64 kMaxBackOffMs = 30 * 1000;
    static constexpr qint64 kStableMs = 60 * 1000;
    static constexpr int kPassingsWindow = 10000;
    static constexpr qint64 kPassingsBacklog = 256 * 1024;

    // snapshot: the race as JSON without "seq" (see LiveRaceFeed).
    explicit LiveWebProcess(std::function<QJsonObject()> snapshot, QObject *parent = nullptr);
    ~LiveWebProcess() override;

    // lapora-live beside this program, else the one of the build tree.
    static QString defaultProgram();
    void setProgram(const QString &path) { m_program = path; }
    // The limits the process gets at its next start.
    void setSettings(const WebServerSettings &settings) { m_settings = settings; }

    // Starts the process on the port (any address). False when the port cannot be listened on
    // (tried here first, so the answer is immediate) or the program cannot be started;
    // lastError() says why, logged once per reason.
    bool start(quint16 port);
    void stop();
    // The program settings changed (their owner's changed()): switched on, the server starts on
    // the port of the settings, and again on a new port; switched off, it stops.
    void followSettings(const ProgramSettings &before, const ProgramSettings &now);
    // Should run and its process runs (or is starting).
    bool isActive() const;
    // The process said it listens.
    bool isListening() const { return m_listening; }
    quint16 port() const { return m_port; }
    QString lastError() const { return m_lastError; }
    qint64 processId() const;
    int restartCount() const { return m_restarts; }

    // What the race engine refreshes.
    LiveRaceFeed &feed() { return m_feed; }
    qint64 seq() const { return m_feed.seq(); }
    // The JSON as handed over now.
    QByteArray currentJson() const { return m_feed.currentJson(); }
    // Bytes written to the process that it has not read yet.
    qint64 unsentBytes() const;
    // WebSocket clients, as the process last said.
    int clientCount() const { return m_clients; }

    // Where the counted passes are kept (none: no passes are handed on).
    void setPassingsSource(PassingsSource *source) { m_passings = source; }
    // Hands the process the passes it has not got yet (after each push; tests call it).
    void handPassings();
    // The sequence number of the last pass handed to the process.
    qint64 passingsHanded() const { return m_passingsHanded; }

    // Takes the race now and hands it to the process (seq + 1).
    void pushNow() { m_feed.pushNow(); }
    // The restart timer's handler: starts the process again when its back-off has passed.
    void restartIfDue();

    QStringList errorLog;

    static QString pageAddress(const QString &host, quint16 port);
    // The page's addresses for the phones of the local network: one per LAN address of this PC
    // (LanAddresses), or the local one (http://localhost:PORT/) when it has none.
    static QStringList pageAddresses(quint16 port);
    static QStringList pageAddresses(const QStringList &lanHosts, quint16 port);

Q_SIGNALS:
    void clientsChanged();
    // Started, listening, failed, ended: the settings pane shows it.
    void statusChanged();

private:
    void launch();
    void onFinished(int exitCode, int exitStatus);
    void onStatusOutput();
    void statusLine(const QByteArray &line);
    void hand();
    void updateFeed();
    void logError(const QString &line);
    void setError(const QString &error);

    LiveRaceFeed m_feed;
    QString m_program;
    WebServerSettings m_settings;
    QProcess *m_process = nullptr;
    bool m_wanted = false;
    bool m_listening = false;
    bool m_newerWaiting = false;
    quint16 m_port = 0;
    QString m_lastError;
    QString m_reportedError;
    int m_clients = 0;
    int m_restarts = 0;
    qint64 m_backOffMs = kFirstBackOffMs;
    qint64 m_startedAtMs = 0;
    qint64 m_restartAtMs = -1;
    QTimer m_restartTimer;
    PassingsSource *m_passings = nullptr;
    qint64 m_passingsHanded = 0;
};
