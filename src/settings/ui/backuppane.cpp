/*
 * Packs the database folder into a zip archive in steps, so the event loop keeps running during
 * the backup. startBackup creates the ZipBackup, shows a modal frameless wait window and starts a
 * zero-interval timer. Each timeout runs backupStep, which advances one step and moves the
 * progress bar; once the backup is done, it calls finish. end is the one exit for both success and
 * failure: it stops the timer, drops the backup and the wait window, re-enables the button,
 * refreshes the size label and emits finished. A non-null m_backup marks a running backup.
 */
#include "settings/ui/backuppane.h"

#include "common/prompt.h"
#include "common/sizetext.h"
#include "common/zipbackup.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// The start of a backup, its written size and any failure are logged under this category.
Q_LOGGING_CATEGORY(lcZip, "lapora.zipbackup")

BackupPane::BackupPane(const QString &databaseFolder, const QString &backupFolder, QWidget *parent)
    : QWidget(parent)
    , m_databaseFolder(databaseFolder)
    , m_backupFolder(backupFolder)
{
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Záloha databáze"));
    auto *row = new QHBoxLayout(group);
    m_button = new QPushButton(QStringLiteral("Zálohovat"));
    m_button->setAutoDefault(false);
    m_button->setToolTip(QStringLiteral("Zabalí složku databáze do archivu ZALOHY/DATA.ZIP"));
    m_size = new QLabel;
    m_size->setObjectName(QStringLiteral("archiveSize"));
    row->addWidget(m_button);
    row->addWidget(m_size, 1);
    layout->addWidget(group);

    m_timer = new QTimer(this);
    // An interval of 0 fires each time the event loop has handled pending events, so every backup
    // step runs between other events.
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &BackupPane::backupStep);
    connect(m_button, &QPushButton::clicked, this, &BackupPane::startBackup);
    refresh();
}

BackupPane::~BackupPane()
{
    // The wait window is created without a parent, so the pane has to delete it itself; when no
    // backup is running the pointer is null.
    delete m_wait;
}

void BackupPane::refresh()
{
    const QFileInfo archive(m_backupFolder + QLatin1Char('/') + ZipBackup::archiveName());
    // The label is empty when there is no archive file yet.
    m_size->setText(
        archive.isFile() ? QStringLiteral("Velikost archivu: ") + lapora::sizeText(archive.size()) : QString());
}

void BackupPane::startBackup()
{
    // A second click while a backup is running is ignored.
    if (m_backup)
        return;
    m_backup = std::make_unique<ZipBackup>(m_databaseFolder, m_backupFolder);

    // The wait window: borderless, centred on the screen; the program stays responsive behind it
    // but takes no input.
    m_wait = new QFrame(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    m_wait->setObjectName(QStringLiteral("backupWait"));
    static_cast<QFrame *>(m_wait)->setFrameShape(QFrame::Box);
    // Application modality blocks input to the other windows while their events are still
    // processed.
    m_wait->setWindowModality(Qt::ApplicationModal);
    auto *waitLayout = new QVBoxLayout(m_wait);
    auto *title = new QLabel(QStringLiteral("Zálohuji databáze"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    m_progress = new QProgressBar;
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setMinimumWidth(320);
    waitLayout->addWidget(title, 0, Qt::AlignHCenter);
    waitLayout->addWidget(m_progress);
    waitLayout->addWidget(new QLabel(QStringLiteral("Čekejte prosím .........")), 0, Qt::AlignHCenter);
    m_wait->adjustSize();
    // The primary screen is used when the pane is not on a screen yet; with no screen at all, the
    // window stays where it was placed.
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = m_wait->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_wait->move(frame.topLeft());
    }
    m_wait->show();
    m_button->setEnabled(false);

    QString error;
    // A failed begin goes through end, so the wait window closes, the button comes back and the
    // error is shown.
    if (!m_backup->begin(&error)) {
        end(false, error);
        return;
    }
    qCInfo(lcZip) << "backup of" << m_databaseFolder << "started," << m_backup->fileCount() << "files";
    m_timer->start();
}

void BackupPane::backupStep()
{
    if (!m_backup)
        return;
    QString error;
    // A failed step ends the backup at once and does not update the progress bar.
    if (!m_backup->step(&error)) {
        end(false, error);
        return;
    }
    m_progress->setValue(m_backup->percent());
    if (!m_backup->done())
        return;
    // finish runs only once the backup reports done, and its result decides the outcome.
    const bool ok = m_backup->finish(&error);
    end(ok, error);
}

void BackupPane::end(bool ok, const QString &error)
{
    m_timer->stop();
    m_backup.reset();
    delete m_wait;
    m_wait = nullptr;
    // The progress bar was a child of the wait window, so it is already gone and only its pointer
    // is cleared.
    m_progress = nullptr;
    m_button->setEnabled(true);
    refresh();
    if (ok) {
        qCInfo(lcZip) << "backup written:" << m_size->text();
    } else {
        qCWarning(lcZip) << "backup failed:" << error;
        Prompt::message(QStringLiteral("Datové soubory se nepovedlo zazálohovat") + QLatin1Char('\r') + error,
            QStringLiteral("Chyba"), Prompt::Icon::Warning);
    }
    // Emitted last, after the size label shows the archive as it now stands.
    Q_EMIT finished(ok);
}
