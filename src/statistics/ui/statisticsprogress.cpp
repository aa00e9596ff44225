/*
 * Drives a StatisticsRun from a zero-interval timer, so each event-loop pass reads one batch of
 * rows and then updates a window-modal progress dialog. start() replaces any earlier run. A run
 * ends with finished(report), with an error message and cancelled(), or silently through cancel().
 * In every case stop() clears the timer, the run and the dialog.
 */
#include "statistics/ui/statisticsprogress.h"

#include "common/prompt.h"

#include <QProgressDialog>

StatisticsProgress::StatisticsProgress(StoreDatabase &db, QWidget *parent)
    : QObject(parent)
    , m_db(db)
    , m_parent(parent)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &StatisticsProgress::step);
}

StatisticsProgress::~StatisticsProgress()
{
    stop();
}

bool StatisticsProgress::start(const StatisticsRun::Request &request, const QString &emptyText)
{
    stop();
    m_run = std::make_unique<StatisticsRun>(m_db, request);
    QString message;
    if (!m_run->start(&message)) {
        m_run.reset();
        // The caller's text, when given, replaces the run's own message; either is shown with the
        // information icon.
        Prompt::message(emptyText.isEmpty() ? message : emptyText, QStringLiteral("Chyba"), Prompt::Icon::Information);
        return false;
    }
    const bool monthly = !StatisticsTexts::isDaily(request.type);
    m_dialog = new QProgressDialog(m_parent);
    m_dialog->setObjectName(QStringLiteral("StatisticsProgress"));
    m_dialog->setWindowTitle(QStringLiteral("Počítám statistiku"));
    m_dialog->setLabelText(QStringLiteral("Počítám statistiku"));
    // An empty cancel text removes the button, so only monthly runs can be cancelled.
    m_dialog->setCancelButtonText(monthly ? QStringLiteral("Storno") : QString());
    // The maximum is at least 1, because a 0..0 range would show a busy indicator instead of
    // progress.
    m_dialog->setRange(0, qMax(1, m_run->totalRows()));
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setWindowModality(Qt::WindowModal);
    connect(m_dialog, &QProgressDialog::canceled, this, &StatisticsProgress::cancel);
    m_dialog->show();
    m_timer.start();
    return true;
}

void StatisticsProgress::step()
{
    if (!m_run)
        return;
    QString message;
    if (!m_run->step(kRowsPerStep, &message)) {
        stop();
        Prompt::message(message, QStringLiteral("Chyba"), Prompt::Icon::Error);
        Q_EMIT cancelled();
        return;
    }
    if (m_run->finished()) {
        // The report is copied before stop() destroys the run that owns it.
        const StatisticsReport report = m_run->report();
        stop();
        Q_EMIT finished(report);
        return;
    }
    m_dialog->setLabelText(QStringLiteral("Počítám statistiku\n") + m_run->progressText());
    m_dialog->setValue(m_run->doneRows());
}

void StatisticsProgress::cancel()
{
    if (!m_run)
        return;
    stop();
    Q_EMIT cancelled();
}

void StatisticsProgress::stop()
{
    m_timer.stop();
    m_run.reset();
    if (m_dialog) {
        // The dialog is disconnected first, so it can no longer reach cancel() before its deferred
        // deletion.
        disconnect(m_dialog, nullptr, this, nullptr);
        m_dialog->hide();
        m_dialog->deleteLater();
        m_dialog = nullptr;
    }
}
