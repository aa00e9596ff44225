#pragma once

#include <QtGlobal>

#ifdef Q_OS_UNIX

#include "sim/tracksimulator.h"

#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

// The simulated track behind a pseudo-terminal (Unix only): the program opens the terminal's device path
// as if it were the USB adapter; requests arrive on the master side and replies go back after
// the time a device takes to answer.
class PtyTrack : public QObject
{
    Q_OBJECT

public:
    explicit PtyTrack(const SimulatorConfig &config, QObject *parent = nullptr);
    ~PtyTrack() override;

    // Creates the pseudo-terminal; false with a reason when that fails.
    bool start(QString *error);
    QString devicePath() const { return m_slavePath; }

    TrackSimulator &simulator() { return m_simulator; }
    void setVerbose(bool verbose) { m_verbose = verbose; }

Q_SIGNALS:
    void requestHandled(const QByteArray &request, const QByteArray &reply);

private:
    void readMaster();

    TrackSimulator m_simulator;
    int m_replyDelayMs;
    int m_master = -1;
    int m_slaveKeeper = -1;
    QString m_slavePath;
    QSocketNotifier *m_notifier = nullptr;
    bool m_verbose = false;
};

#endif // Q_OS_UNIX
