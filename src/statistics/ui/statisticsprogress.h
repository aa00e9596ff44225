#pragma once

#include "statistics/statisticsrun.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QProgressDialog;
class QWidget;
class StoreDatabase;

// Runs one statistic in steps driven by the event loop, with a progress window: "Počítám
// statistiku" and the race being read. Monthly runs can be cancelled (no report, no message).
// The window stays responsive between the steps.
class StatisticsProgress : public QObject
{
    Q_OBJECT

public:
    StatisticsProgress(StoreDatabase &db, QWidget *parent);
    ~StatisticsProgress() override;

    // Starts a run; false (and the message shown) when there is nothing to compute. A non-empty
    // emptyText replaces the run's own message.
    bool start(const StatisticsRun::Request &request, const QString &emptyText = QString());
    bool running() const { return m_run != nullptr; }
    void cancel();
    // Lap rows read per step: small enough for the progress to move several times a second.
    static constexpr int kRowsPerStep = 2000;

Q_SIGNALS:
    void finished(const StatisticsReport &report);
    void cancelled();

private:
    void step();
    void stop();

    StoreDatabase &m_db;
    QWidget *m_parent;
    std::unique_ptr<StatisticsRun> m_run;
    QProgressDialog *m_dialog = nullptr;
    QTimer m_timer;
};
