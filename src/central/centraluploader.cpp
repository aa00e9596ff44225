/*
 * Runs the upload to the central archive on a thread of its own. CentralUploader creates a
 * CentralWorker, moves it onto m_thread and forwards each call as a queued invocation. The
 * worker's signals come back to the uploader's thread, where the last state and the installation
 * identity are cached. Two timers drive the worker: the single-shot m_runTimer starts run() at
 * once or after a back-off, and m_pollTimer calls poll() every kPollMs. Each run() opens the local
 * archive, then the server and the CentralUpload built on both, and sends a batch. Every failure
 * goes through fail(), which drops the server side and lengthens the back-off.
 */
#include "central/centraluploader.h"

#include "central/centralconnection.h"
#include "central/centralconninfo.h"
#include "central/centralschema.h"
#include "central/centralworker.h"
#include "common/timevalue.h"
#include "store/centraloutbox.h"
#include "store/racearchive.h"

#include <QDateTime>

#include <lapora_version.h>

CentralWorker::CentralWorker(const QString &archiveFolder)
    : m_folder(archiveFolder)
{
    // Children move to the thread with the worker.
    m_runTimer.setParent(this);
    m_pollTimer.setParent(this);
    // Single-shot: a turn happens only when something asks for it, and run() schedules the next
    // turn itself while rows remain.
    m_runTimer.setSingleShot(true);
    connect(&m_runTimer, &QTimer::timeout, this, &CentralWorker::run);
    m_pollTimer.setInterval(kPollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &CentralWorker::poll);
}

CentralWorker::~CentralWorker()
{
    // Runs on the worker's thread as it finishes: its connections are closed where they were made.
    m_upload.reset();
    m_server.reset();
    m_local.reset();
    m_runTimer.setParent(nullptr);
    m_pollTimer.setParent(nullptr);
}

bool CentralWorker::ensureLocal(QString *error)
{
    // The archive is opened once, and later calls reuse it and the identity read with it.
    if (m_local)
        return true;
    // Built in a local variable so that m_local stays null when opening or the identity check
    // fails, and the next call tries again from the start.
    auto local = std::make_unique<RaceArchive>(m_folder);
    if (!local->open(error))
        return false;
    // An archive that opens but yields an empty identity still counts as a failure.
    m_installationId = CentralOutbox::installationId(local->database());
    if (m_installationId.isEmpty()) {
        if (error)
            *error = QStringLiteral("Místní archiv nemá identitu instalace.");
        return false;
    }
    m_local = std::move(local);
    // Emitted once per successful open, so the uploader can cache the identity for
    // installationId().
    Q_EMIT identityKnown(m_installationId);
    return true;
}

bool CentralWorker::ensureServer(QString *error)
{
    // The connection is reused only when all three parts exist. Anything half-made is dropped by
    // disconnectServer() before a fresh attempt.
    if (m_server && m_server->isOpen() && m_upload)
        return true;
    disconnectServer();
    // The settings are checked before Connecting is published: a bad connection string or an empty
    // track code fails without ever showing Connecting.
    const QString problem = CentralConnInfo::problem(m_settings.ed_central_conninfo);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    if (m_settings.ed_track_code.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("Není zadán kód trati.");
        return false;
    }
    // Published before the blocking open, so the display shows Connecting while the network is
    // awaited.
    m_state.kind = CentralState::Kind::Connecting;
    publish();
    auto server = std::make_unique<CentralConnection>();
    // On any failure from here, the local server and upload are destroyed on return and the
    // members stay null, so the next turn reconnects from scratch.
    if (!server->open(m_settings.ed_central_conninfo, error))
        return false;
    if (!CentralSchema::upgrade(server->database(), error))
        return false;
    // How the installation presents itself to the server: its identity, the track code and name,
    // and the program version.
    const CentralUpload::Identity identity { m_installationId, m_settings.ed_track_code, m_settings.ed_track_name,
        QStringLiteral(LAPORA_VERSION) };
    auto upload = std::make_unique<CentralUpload>(*m_local, *server, identity);
    if (!upload->registerInstallation(error))
        return false;
    // The members are set only after registration succeeds, so ensureServer's fast path never sees
    // an unregistered upload.
    m_server = std::move(server);
    m_upload = std::move(upload);
    return true;
}

void CentralWorker::disconnectServer()
{
    // The upload refers to the server, so it is released first.
    m_upload.reset();
    m_server.reset();
}

int CentralWorker::pendingCount()
{
    // With no local archive the count is 0, and a negative count from the outbox is clamped to 0.
    return m_local ? std::max(0, CentralOutbox::pendingCount(m_local->database())) : 0;
}

void CentralWorker::publish()
{
    Q_EMIT stateChanged(m_state);
}

void CentralWorker::fail(const QString &reason)
{
    disconnectServer();
    m_state.kind = CentralState::Kind::Failed;
    m_state.reason = reason;
    m_state.pending = pendingCount();
    // Rounds the delay up to whole seconds: 1000 ms gives 1, and 1500 ms gives 2.
    m_state.retryInSeconds = (m_retryMs + 999) / 1000;
    publish();
    // While this flag is set, wake() and poll() leave the back-off alone; run() clears it when the
    // retry starts.
    m_waitingToRetry = true;
    m_runTimer.start(m_retryMs);
    // The current delay is used and then doubled for the next failure: 1000, 2000, 4000, 8000,
    // 16000, 32000, then 64000 capped to 60000.
    m_retryMs = std::min(m_retryMs * 2, kLongestRetryMs);
}

void CentralWorker::configure(const CentralArchiveSettings &settings)
{
    // The results site's address is the prints' business: a new one keeps the connection.
    CentralArchiveSettings upload = settings;
    // Copying the old portal address into the compared settings makes a change of that field alone
    // count as no change.
    upload.ed_portal_url = m_settings.ed_portal_url;
    const bool changed = !(upload == m_settings);
    m_settings = settings;
    if (changed) {
        // Any other change drops the connection and forgets the back-off, so the new values are
        // tried at once.
        disconnectServer();
        m_retryMs = kFirstRetryMs;
        m_waitingToRetry = false;
        m_runTimer.stop();
    }
    QString why;
    // The local archive is opened even when the upload is off, because the pending count comes
    // from it. Its failure is shown as Failed only when the upload is on.
    if (!ensureLocal(&why)) {
        m_state = CentralState();
        m_state.kind = settings.ch_central ? CentralState::Kind::Failed : CentralState::Kind::Off;
        m_state.reason = why;
        publish();
        return;
    }
    // Switched off: polling stops, and the state returns to its defaults with only the pending
    // count filled in. run() itself returns early while the upload is off.
    if (!m_settings.ch_central) {
        m_pollTimer.stop();
        m_state = CentralState();
        m_state.pending = pendingCount();
        publish();
        return;
    }
    m_pollTimer.start();
    // An immediate turn, unless a back-off is running that it would cut short.
    if (!m_waitingToRetry)
        m_runTimer.start(0);
}

void CentralWorker::wake()
{
    // A new race does not cut a failure's back-off short: the server that just failed gets its pause.
    if (m_settings.ch_central && !m_waitingToRetry)
        m_runTimer.start(0);
}

void CentralWorker::poll()
{
    // Starts a turn only when none is scheduled at all, neither a back-off nor an immediate turn,
    // and calls run() directly.
    if (m_settings.ch_central && !m_waitingToRetry && !m_runTimer.isActive())
        run();
}

void CentralWorker::run()
{
    // Cleared first, because this turn is the retry the back-off was waiting for.
    m_waitingToRetry = false;
    if (!m_settings.ch_central)
        return;
    QString why;
    if (!ensureLocal(&why) || !ensureServer(&why)) {
        fail(why);
        return;
    }
    bool failed = false;
    // The count and the failure flag come back separately: races sent before a failure still set
    // lastSentAt.
    const int sent = m_upload->sendPending(kBatch, &failed, &why);
    if (sent > 0)
        m_state.lastSentAt = lapora::fromQDateTime(QDateTime::currentDateTime());
    if (failed) {
        fail(why);
        return;
    }
    // A successful batch resets the back-off to its first step.
    m_retryMs = kFirstRetryMs;
    m_state.reason.clear();
    m_state.retryInSeconds = 0;
    m_state.pending = pendingCount();
    if (m_state.pending > 0) {
        m_state.kind = CentralState::Kind::Sending;
        publish();
        // Another batch goes through the timer rather than a loop, so queued calls such as
        // configure are handled between batches.
        m_runTimer.start(0);
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The top 10 is checked after any turn that sent races, and otherwise every kTop10EveryMs.
    // Because m_lastTop10Check starts at 0, the first idle turn always checks.
    if (sent > 0 || now - m_lastTop10Check >= kTop10EveryMs) {
        m_lastTop10Check = now;
        if (!m_upload->sendTop10IfChanged(&why)) {
            fail(why);
            return;
        }
    }
    const CentralState before = m_state;
    m_state.kind = CentralState::Kind::Sent;
    // An empty outbox ends a whole-archive upload, and a zero queued count hides the page's
    // progress bar.
    m_state.queued = 0;
    // Idle polls every kPollMs would otherwise emit the same Sent state again and again.
    if (!(before == m_state) || sent > 0)
        publish();
}

void CentralWorker::testConnection(const QString &conninfo)
{
    const QString problem = CentralConnInfo::problem(conninfo);
    if (!problem.isEmpty()) {
        Q_EMIT connectionTested(false, problem);
        return;
    }
    // A temporary connection, closed on return. It leaves the worker's own connection and settings
    // untouched.
    CentralConnection trial;
    QString why;
    if (!trial.open(conninfo, &why)) {
        Q_EMIT connectionTested(false, QStringLiteral("Spojení se nepodařilo: ") + why);
        return;
    }
    // Keeps the first two space-separated words of the server's version text: "A B C" gives "A B".
    const QString version = trial.serverVersion().section(u' ', 0, 1);
    // A negative schema version adds nothing, and the connection is still reported as working.
    const int schema = CentralSchema::currentVersion(trial.database(), &why);
    QString text = QStringLiteral("Spojení funguje: ") + version;
    if (schema > 0)
        text += QStringLiteral(", archiv ve verzi %1").arg(schema);
    else if (schema == 0)
        text += QStringLiteral(", archiv je prázdný (založí se při prvním odeslání)");
    Q_EMIT connectionTested(true, text);
}

void CentralWorker::sendWholeArchive()
{
    QString why;
    if (!ensureLocal(&why)) {
        fail(why);
        return;
    }
    const int queued = CentralOutbox::queueWholeArchive(m_local->database(), &why);
    if (queued < 0) {
        fail(QStringLiteral("Místní archiv: ") + why);
        return;
    }
    // queued and pending start equal, so the page's gauge begins at 0 of queued.
    m_state.queued = queued;
    m_state.pending = queued;
    // Only Sent turns into Sending; a Failed or Connecting state is kept as it is.
    if (m_state.kind == CentralState::Kind::Sent)
        m_state.kind = CentralState::Kind::Sending;
    publish();
    Q_EMIT wholeArchiveQueued(queued);
    // wake() respects a running back-off, so the queued races wait for it.
    wake();
}

CentralUploader::CentralUploader(const QString &archiveFolder, QObject *parent)
    : QObject(parent)
{
    // CentralState crosses threads through queued signal connections, which need the type
    // registered.
    qRegisterMetaType<CentralState>();
    // Created without a parent, since moveToThread refuses an object that has one. deleteLater on
    // the thread's finished signal frees it.
    m_worker = new CentralWorker(archiveFolder);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // The lambda runs on the uploader's thread (context this), so state() reads m_state without
    // locking.
    connect(m_worker, &CentralWorker::stateChanged, this, [this](const CentralState &state) {
        m_state = state;
        Q_EMIT stateChanged(state);
    });
    connect(m_worker, &CentralWorker::connectionTested, this, &CentralUploader::connectionTested);
    connect(m_worker, &CentralWorker::wholeArchiveQueued, this, &CentralUploader::wholeArchiveQueued);
    connect(m_worker, &CentralWorker::identityKnown, this, [this](const QString &id) { m_installationId = id; });
    m_thread.setObjectName(QStringLiteral("central-archive"));
    m_thread.start();
}

CentralUploader::~CentralUploader()
{
    // Stops the worker's event loop and blocks until the thread ends, which can include waiting
    // for a batch in progress.
    m_thread.quit();
    m_thread.wait();
}

void CentralUploader::configure(const CentralArchiveSettings &settings)
{
    // The settings are captured by value and applied on the worker's thread.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, settings] { worker->configure(settings); }, Qt::QueuedConnection);
}

void CentralUploader::wake()
{
    QMetaObject::invokeMethod(m_worker, &CentralWorker::wake, Qt::QueuedConnection);
}

void CentralUploader::testConnection(const QString &conninfo)
{
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, conninfo] { worker->testConnection(conninfo); }, Qt::QueuedConnection);
}

void CentralUploader::sendWholeArchive()
{
    QMetaObject::invokeMethod(m_worker, &CentralWorker::sendWholeArchive, Qt::QueuedConnection);
}
