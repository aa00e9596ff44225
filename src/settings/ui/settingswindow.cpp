/*
 * Builds the modal settings dialog: a heading panel, a tab widget whose tab index equals the Page
 * enum value, and the OK, Apply and Cancel buttons. Pages supplied from outside (hardware, TOP 10,
 * TCP, central archive, database) start as placeholder widgets in host layouts, and the set…Page
 * calls swap them in. Program-settings pages emit changed copies that go straight to
 * ProgramSettingsStore. Track edits are buffered in TrackManager from beginEdit in prepareToShow
 * until commitEdit on OK or Apply, or cancelEdit in reject. setRaceRunning hides the idle-only
 * tabs, and the window sizes itself once, after its first show.
 */
#include "settings/ui/settingswindow.h"

#include "common/paths.h"
#include "common/prompt.h"
#include "common/ui/commitcheck.h"
#include "settings/programsettingsstore.h"
#include "settings/trackmanager.h"
#include "settings/ui/backuppane.h"
#include "settings/ui/externalpage.h"
#include "settings/ui/globalpage.h"
#include "settings/ui/passwordspage.h"
#include "settings/ui/soundpage.h"
#include "settings/ui/trackpage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// setRaceRunning picks one of these three texts: the idle one when no race runs, the restored one
// when a running race was restored, and the plain race text otherwise.
const QString kIdleHeading = QStringLiteral("Nastavení");
const QString kRaceHeading = QStringLiteral("Během závodu lze měnit pouze nastavení HW");
const QString kRestoredRaceHeading = QStringLiteral("Během závodu lze měnit pouze některé nastavení HW");

// Pages that cannot be reached while a race runs.
constexpr SettingsWindow::Page kIdleOnlyPages[] = { SettingsWindow::Page::Global, SettingsWindow::Page::Tracks,
    SettingsWindow::Page::Database, SettingsWindow::Page::Sound, SettingsWindow::Page::Passwords };

// setWidget reparents the page into the area's viewport, whose parent is the area itself;
// fitToPages relies on that two-level chain to find the area from the page.
QWidget *scrollable(QWidget *page)
{
    auto *area = new QScrollArea;
    area->setWidget(page);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

} // namespace

// Order matters: the lock is loaded before createPages because PasswordsPage is built from m_lock,
// and createPages runs before connectWidgets because the connections need the page pointers.
// m_settings is bound once to what the store's current() returns and is handed to the
// program-settings pages.
SettingsWindow::SettingsWindow(ProgramSettingsStore &settings, TrackManager &tracks, QWidget *parent)
    : QDialog(parent)
    , m_programSettings(settings)
    , m_settings(settings.current())
    , m_tracks(tracks)
{
    setObjectName(QStringLiteral("TF_Seting"));
    setWindowTitle(QStringLiteral("Nastavení "));
    // The same path is given to PasswordsPage and used again by saveSectionLock, so load and save
    // always use one file.
    m_lock.load(Paths::ini() + SectionLock::fileName());
    createWidgets();
    createPages();
    connectWidgets();
}

// The tab widget gets stretch 1 so it takes all extra height; the note also gets stretch 1 in the
// bottom row, which pushes the three buttons to the right edge.
void SettingsWindow::createWidgets()
{
    auto *layout = new QVBoxLayout(this);

    auto *headingPanel = new QFrame;
    headingPanel->setFrameShape(QFrame::StyledPanel);
    headingPanel->setAutoFillBackground(true);
    auto *headingLayout = new QHBoxLayout(headingPanel);
    m_heading = new QLabel(kIdleHeading);
    m_heading->setObjectName(QStringLiteral("heading"));
    QFont font = m_heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    m_heading->setFont(font);
    headingLayout->addWidget(m_heading);
    layout->addWidget(headingPanel);

    m_pages = new QTabWidget;
    layout->addWidget(m_pages, 1);

    auto *bottom = new QHBoxLayout;
    auto *note
        = new QLabel(QStringLiteral("POZOR: Dialog nastavení se sám zavře dojde-li k automatickému startu nového "
                                    "závodu, nebo k dálkovému povelu Start."));
    note->setWordWrap(true);
    bottom->addWidget(note, 1);
    m_okButton = new QPushButton(QStringLiteral("&OK"));
    m_okButton->setToolTip(QStringLiteral("Uloží změny"));
    m_applyButton = new QPushButton(QStringLiteral("Použít"));
    m_applyButton->setToolTip(QStringLiteral("Aktualizuje změny"));
    m_cancelButton = new QPushButton(QStringLiteral("&Storno"));
    m_cancelButton->setToolTip(QStringLiteral("Storno "));
    // Enter in a field must never close the window.
    for (QPushButton *button : { m_okButton, m_applyButton, m_cancelButton }) {
        button->setAutoDefault(false);
        button->setDefault(false);
        bottom->addWidget(button);
    }
    layout->addLayout(bottom);
}

// Stands in for a page that is supplied later; the matching set…Page call deletes it before adding
// the real page.
QWidget *SettingsWindow::placeholderPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(QStringLiteral("Připravuje se"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

void SettingsWindow::createPages()
{
    // Tab index = Page value; pages are hidden, never removed.
    m_globalPage = new GlobalPage(m_settings);
    // The addTab calls must follow the enum order Global, Hardware, Tracks, Database, Sound,
    // Passwords, Top10, Tcp, Central, External, because every Page is cast straight to a tab
    // index. A tab added out of order shifts all later pages.
    m_pages->addTab(scrollable(m_globalPage), QStringLiteral("Globální "));

    // Zero margins let the supplied page fill the tab. Unlike the fixed pages, the host is not
    // wrapped in a scroll area.
    m_hardwareHost = new QWidget;
    m_hardwareLayout = new QVBoxLayout(m_hardwareHost);
    m_hardwareLayout->setContentsMargins(0, 0, 0, 0);
    m_hardwarePlaceholder = placeholderPage();
    m_hardwareLayout->addWidget(m_hardwarePlaceholder);
    m_pages->addTab(m_hardwareHost, QStringLiteral("Hardware"));

    m_trackPage = new TrackPage(m_tracks);
    m_pages->addTab(scrollable(m_trackPage), QStringLiteral("Tratě"));
    m_databaseHost = new QWidget;
    m_databaseLayout = new QVBoxLayout(m_databaseHost);
    m_databaseLayout->setContentsMargins(0, 0, 0, 0);
    m_databasePlaceholder = placeholderPage();
    // The placeholder takes stretch 1 above the backup pane. setDatabasePage inserts its page at
    // index 0, so the supplied page also sits above the pane, which stays in place.
    m_databaseLayout->addWidget(m_databasePlaceholder, 1);
    m_backupPane = new BackupPane(Paths::data2(), Paths::root() + QStringLiteral("ZALOHY"));
    m_databaseLayout->addWidget(m_backupPane);
    m_pages->addTab(m_databaseHost, QStringLiteral("Databáze "));
    m_soundPage = new SoundPage(m_settings);
    m_pages->addTab(scrollable(m_soundPage), QStringLiteral("Zvuky"));
    m_passwordsPage = new PasswordsPage(m_lock, Paths::ini() + SectionLock::fileName());
    m_pages->addTab(scrollable(m_passwordsPage), QStringLiteral("Hesla"));
    m_top10Host = new QWidget;
    m_top10Layout = new QVBoxLayout(m_top10Host);
    m_top10Layout->setContentsMargins(0, 0, 0, 0);
    m_top10Placeholder = placeholderPage();
    m_top10Layout->addWidget(m_top10Placeholder);
    m_pages->addTab(m_top10Host, QStringLiteral("TOP 10 Tabulka"));
    m_tcpHost = new QWidget;
    m_tcpLayout = new QVBoxLayout(m_tcpHost);
    m_tcpLayout->setContentsMargins(0, 0, 0, 0);
    m_tcpPlaceholder = placeholderPage();
    m_tcpLayout->addWidget(m_tcpPlaceholder);
    m_pages->addTab(m_tcpHost, QStringLiteral("TCP Servery"));
    // This host alone among the supplied pages is wrapped in a scroll area. Only its layout and
    // placeholder are kept as members.
    auto *centralHost = new QWidget;
    m_centralLayout = new QVBoxLayout(centralHost);
    m_centralLayout->setContentsMargins(0, 0, 0, 0);
    m_centralPlaceholder = placeholderPage();
    m_centralLayout->addWidget(m_centralPlaceholder);
    m_pages->addTab(scrollable(centralHost), QStringLiteral("Centrální archiv"));
    m_externalPage = new ExternalPage(m_settings);
    m_pages->addTab(scrollable(m_externalPage), QStringLiteral("Externí program"));
}

// The three edited signals reach applyProgramSettings, so each change takes effect at once. Storno
// goes to the overridden reject, so buffered track edits are dropped.
void SettingsWindow::connectWidgets()
{
    connect(m_okButton, &QPushButton::clicked, this, &SettingsWindow::ok);
    connect(m_applyButton, &QPushButton::clicked, this, &SettingsWindow::apply);
    connect(m_cancelButton, &QPushButton::clicked, this, &SettingsWindow::reject);
    connect(m_globalPage, &GlobalPage::edited, this, &SettingsWindow::applyProgramSettings);
    connect(m_soundPage, &SoundPage::edited, this, &SettingsWindow::applyProgramSettings);
    connect(m_externalPage, &ExternalPage::edited, this, &SettingsWindow::applyProgramSettings);
    connect(m_passwordsPage, &PasswordsPage::lockChanged, this, &SettingsWindow::sectionLockChanged);
    connect(m_trackPage, &TrackPage::recordReset, this, &SettingsWindow::recordReset);
}

// The first call deletes the placeholder. A later call adds its page below the earlier one,
// because only the placeholder is ever deleted.
void SettingsWindow::setHardwarePage(QWidget *page)
{
    if (m_hardwarePlaceholder) {
        // Deleting a widget also removes it from its layout, so no takeAt is needed.
        delete m_hardwarePlaceholder;
        m_hardwarePlaceholder = nullptr;
    }
    // addWidget reparents the page to the host widget, which gives the window ownership.
    m_hardwareLayout->addWidget(page);
}

void SettingsWindow::setTop10Page(QWidget *page)
{
    if (m_top10Placeholder) {
        delete m_top10Placeholder;
        m_top10Placeholder = nullptr;
    }
    m_top10Layout->addWidget(page);
}

void SettingsWindow::setTcpPage(QWidget *page)
{
    if (m_tcpPlaceholder) {
        delete m_tcpPlaceholder;
        m_tcpPlaceholder = nullptr;
    }
    m_tcpLayout->addWidget(page);
    // Only the TCP page is checked this way. A page that is not a CommitCheck is still shown, but
    // pagesReadyToCommit never asks it.
    if (auto *check = dynamic_cast<CommitCheck *>(page))
        m_commitChecks.append(check);
}

void SettingsWindow::setCentralPage(QWidget *page)
{
    if (m_centralPlaceholder) {
        delete m_centralPlaceholder;
        m_centralPlaceholder = nullptr;
    }
    m_centralLayout->addWidget(page);
}

void SettingsWindow::setDatabasePage(QWidget *page)
{
    if (m_databasePlaceholder) {
        delete m_databasePlaceholder;
        m_databasePlaceholder = nullptr;
    }
    // Index 0 keeps the supplied page above the backup pane, and stretch 1 gives it the spare
    // height.
    m_databaseLayout->insertWidget(0, page, 1);
}

void SettingsWindow::editRecord()
{
    m_trackPage->openRecordEdit();
}

void SettingsWindow::fitToPages()
{
    // The window is as large as its largest page, with room for the rows that a tick shows;
    // on a small screen the pages scroll.
    QRect available(0, 0, 1600, 1000);
    // The 1600×1000 rectangle is used only when the window has no screen yet.
    if (const QScreen *screen = this->screen())
        available = screen->availableGeometry();
    const QSize room = available.size();
    // Each page area may use the screen less 60×260. For example, a 1920×1040 available area caps
    // pages at 1860×780.
    const QSize pageRoom = room - QSize(60, 260);
    ensurePolished(); // size hints count with the fonts and the style in use
    // Only the five fixed pages are measured. Each scroll area is found as the page's grandparent
    // and gets a minimum of the page's hint plus 4×64, capped by pageRoom. For example, a 500×700
    // hint gives 504×764 on that screen. qobject_cast yields null, and the page is skipped, if the
    // grandparent is not a scroll area.
    for (QWidget *page : { static_cast<QWidget *>(m_globalPage), static_cast<QWidget *>(m_trackPage),
             static_cast<QWidget *>(m_soundPage), static_cast<QWidget *>(m_passwordsPage),
             static_cast<QWidget *>(m_externalPage) })
        if (auto *area = qobject_cast<QScrollArea *>(page->parentWidget()->parentWidget()))
            area->setMinimumSize((page->sizeHint() + QSize(4, 64)).boundedTo(pageRoom));
    // Not adjustSize(): it keeps a window within two thirds of the screen.
    resize(sizeHint().expandedTo(minimumSizeHint()).boundedTo(room));
    // The frame is first centred on the parent's window, or on the screen when there is no parent.
    QRect frame = frameGeometry();
    frame.moveCenter(parentWidget() ? parentWidget()->window()->frameGeometry().center() : available.center());
    // The top-left is then clamped inside the available area, and qMax keeps the upper bound no
    // lower than the lower one. For example, with left 0, right 1919 and a 2000-wide frame, the
    // bound is max(0, −81) = 0, so the window is pinned to the left edge.
    frame.moveTopLeft(
        QPoint(qBound(available.left(), frame.left(), qMax(available.left(), available.right() - frame.width())),
            qBound(available.top(), frame.top(), qMax(available.top(), available.bottom() - frame.height()))));
    move(frame.topLeft());
}

void SettingsWindow::prepareToShow(Page page)
{
    // This is compared in ok() to decide whether receiverPanelChanged is emitted.
    m_panelAtOpen = m_settings.Ch_panel;
    // Starts the track edit buffer that commitTrack or reject ends, so every opening must go
    // through here.
    m_tracks.beginEdit();
    m_globalPage->refresh();
    m_trackPage->refresh();
    m_soundPage->refresh();
    m_passwordsPage->refresh();
    m_externalPage->refresh();
    m_backupPane->refresh();
    // If the requested tab is hidden by a running race, the window opens on Hardware, which is
    // never hidden.
    m_pages->setCurrentIndex(int(isPageVisible(page) ? page : Page::Hardware));
}

void SettingsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_fitted) {
        // Size hints are final only once the pages are shown.
        m_fitted = true;
        // A zero timer runs fitToPages after this event returns and the pending layout has run.
        // m_fitted makes it happen only on the first show, so later openings keep their size.
        QTimer::singleShot(0, this, &SettingsWindow::fitToPages);
    }
}

// exec blocks until done(). It returns Accepted after OK and Rejected after Storno, Esc, the close
// box or closeForAutostart.
int SettingsWindow::openModal(Page page)
{
    prepareToShow(page);
    return exec();
}

void SettingsWindow::setRaceRunning(bool running, bool restored)
{
    for (Page page : kIdleOnlyPages)
        m_pages->setTabVisible(int(page), !running);
    // An idle window ignores restored; during a race, restored selects the second heading.
    m_heading->setText(!running ? kIdleHeading : restored ? kRestoredRaceHeading : kRaceHeading);
    m_tracks.setRaceRunning(running);
    m_passwordsPage->setRaceRunning(running);
    // If the tab that was showing has just been hidden, the window switches to Hardware.
    if (!isPageVisible(currentPage()))
        m_pages->setCurrentIndex(int(Page::Hardware));
}

SettingsWindow::Page SettingsWindow::currentPage() const
{
    // This relies on the tab index matching the enum, which holds because tabs are hidden and
    // never removed.
    return Page(m_pages->currentIndex());
}

bool SettingsWindow::isPageVisible(Page page) const
{
    return m_pages->isTabVisible(int(page));
}

QString SettingsWindow::heading() const
{
    return m_heading->text();
}

bool SettingsWindow::saveProgramSettings()
{
    // A failure is told: the file and the reason.
    return m_programSettings.save().report();
}

// Returns true only for Done. ok() and apply() use the result to decide whether trackSwitched is
// emitted.
bool SettingsWindow::commitTrack()
{
    QString error;
    switch (m_tracks.commitEdit(&error)) {
    case TrackManager::Commit::Done:
        return true;
    case TrackManager::Commit::RaceRunning:
        // The page is hidden while a race runs; the race keeps the track it started with.
        return false;
    case TrackManager::Commit::SaveFailed:
        // The track file has said why ("Chyba" with the file and the reason); the edits stay
        // in the window.
        break;
    }
    return false;
}

void SettingsWindow::applyProgramSettings(const ProgramSettings &changed)
{
    // The store replaces its current set. Nothing reaches the disk until saveProgramSettings runs.
    m_programSettings.update(changed);
}

bool SettingsWindow::saveSectionLock()
{
    QString error;
    if (m_lock.save(Paths::ini() + SectionLock::fileName(), &error))
        return true;
    // The error text is appended after a carriage return under the fixed message. ok() and apply()
    // emit applied() whatever the result.
    Prompt::message(QStringLiteral("Nastavení zabezpečení sekcí se nepodařilo uložit.\r") + error,
        QStringLiteral("Chyba"), Prompt::Icon::Error);
    return false;
}

void SettingsWindow::pressLockButton()
{
    m_passwordsPage->pressLockButton();
}

// Stops at the first refusal. An empty list gives true, for example when no TCP page was set or it
// is not a CommitCheck.
bool SettingsWindow::pagesReadyToCommit()
{
    for (CommitCheck *check : std::as_const(m_commitChecks))
        if (!check->readyToCommit())
            return false;
    return true;
}

void SettingsWindow::ok()
{
    // A page whose values do not hold together has said why; the window stays open and nothing
    // is written.
    if (!pagesReadyToCommit())
        return;
    // Program settings are written here and again by done(), which accept() reaches.
    saveProgramSettings();
    const bool trackCommitted = commitTrack();
    saveSectionLock();
    Q_EMIT applied();
    // m_panelAtOpen is set only in prepareToShow, so a change already passed on through Použít is
    // still signalled here.
    if (m_settings.Ch_panel != m_panelAtOpen)
        Q_EMIT receiverPanelChanged(m_settings.Ch_panel);
    // trackChanged is asked only after a successful commit, so a failed or refused commit never
    // clears the main window's lists.
    if (trackCommitted && m_tracks.trackChanged())
        Q_EMIT trackSwitched();
    accept();
}

// Like OK, but the window stays open, the track is committed before the settings are saved, and no
// panel signal is sent.
void SettingsWindow::apply()
{
    if (!pagesReadyToCommit())
        return;
    const bool trackCommitted = commitTrack();
    saveProgramSettings();
    saveSectionLock();
    Q_EMIT applied();
    if (trackCommitted && m_tracks.trackChanged())
        Q_EMIT trackSwitched();
}

void SettingsWindow::reject()
{
    // Dropping the track buffer here covers Storno, Esc, the close box and closeForAutostart, all
    // of which reach reject.
    m_tracks.cancelEdit();
    QDialog::reject();
}

void SettingsWindow::closeForAutostart()
{
    // A hidden window has no open edit, so nothing is cancelled.
    if (!isVisible())
        return;
    reject();
}

void SettingsWindow::done(int result)
{
    // Stops a running sound test so its timer cannot play after the window has closed.
    if (m_soundPage->testRunning())
        m_soundPage->stop();
    QDialog::done(result);
    // However the window closes, the program settings are written.
    saveProgramSettings();
}
