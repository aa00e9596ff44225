#include "app/laporaapp.h"

#include "common/clock.h"
#include "common/paths.h"
#include "common/prompt.h"
#include "display/ui/tf_hlavni.h"
#include "race/raceengine.h"
#include "settings/trackmanager.h"
#include "settings/ui/settingswindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

LaporaApp::LaporaApp(const Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
{
}

LaporaApp::~LaporaApp()
{
    // Windows first: they hold references to the core objects.
    m_settingsWindow.reset();
    m_mainWindow.reset();
    m_engine.reset();
}

QStringList LaporaApp::cleanUpTemporaryFiles(const QString &folder, bool deleteTemporaryTables)
{
    QStringList removed;
    QDir dir(folder);
    for (const QString &lock : {QStringLiteral("Paradox.lck"), QStringLiteral("Pdoxusrs.lck")})
        if (dir.remove(lock))
            removed.append(lock);
    if (!deleteTemporaryTables)
        return removed;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : entries) {
        if (!name.startsWith(QLatin1Char('_')))
            continue;
        const QString suffix = QFileInfo(name).suffix();
        if (suffix.compare(QLatin1String("DB"), Qt::CaseInsensitive) != 0
            && suffix.compare(QLatin1String("MB"), Qt::CaseInsensitive) != 0)
            continue;
        if (dir.remove(name))
            removed.append(name);
    }
    return removed;
}

void LaporaApp::start()
{
    createMainWindow();
    // Race store tables, monitors and TCP servers join the start-up here as they come.
    createSettingsWindow();
    firstDisplay();
}

void LaporaApp::createMainWindow()
{
    const GlobalStartupSettings startup = LoadGlobalStartupSettings(Paths::programIni());
    m_settings.Ra_dm = startup.Ra_dm;
    m_settings.cb_auto_temp_DB_MB_delete = startup.cb_auto_temp_DB_MB_delete;

    m_tracks = std::make_unique<TrackManager>();
    m_services = std::make_unique<AppServices>(*m_tracks);
    m_engine = std::make_unique<RaceEngine>(m_settings, m_tracks->current(), m_link, *m_services, m_outputs);
    m_engine->initialise();
    m_mainWindow = std::make_unique<TF_Hlavni>(*m_engine, *m_tracks, m_settings);
    m_outputs.add(m_mainWindow.get());

    cleanUpTemporaryFiles(Paths::root(), startup.cb_auto_temp_DB_MB_delete);
}

void LaporaApp::createSettingsWindow()
{
    m_settings = LoadProgramSettings(Paths::programIni());
    m_tracks->loadAtStartup();
    writeMissingSettingsFiles();
    m_settingsWindow = std::make_unique<SettingsWindow>(m_settings, *m_tracks, m_mainWindow.get());
    m_mainWindow->setSettingsWindow(m_settingsWindow.get());
}

void LaporaApp::writeMissingSettingsFiles()
{
    // A first start leaves every settings file in the ini folder with its defaults, so the
    // operator (and a backup of the folder) finds every key.
    if (!QFileInfo::exists(Paths::programIni()))
        SaveProgramSettings(m_settings, Paths::programIni());
    if (!QFileInfo::exists(Paths::trackIni()) || m_tracks->trackList().isEmpty()) {
        m_tracks->ensureCurrentInList();
        m_tracks->saveCurrent();
    }
}

void LaporaApp::firstDisplay()
{
    TF_Hlavni &w = *m_mainWindow;
    w.setStatusPanel(0, QStringLiteral("FTDI error"), Qt::red, 55);
    w.copyTrackList();
    w.refreshTrackPanel();
    w.applyProgramSettings();

    const int next = m_services->nextRaceNumber(lapora::dateOnly(Clock::now()));
    m_engine->state().RaceNumber = next;
    w.rebuildLapChart();
    w.rebuildPitPanel();
    // The console fills the screen it starts on: the primary monitor, or the whole desktop
    // when Ra_dm asks for it.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = m_settings.Ra_dm == 1 ? screen->availableVirtualGeometry() : screen->availableGeometry();
        if (area.width() >= w.minimumWidth() && area.height() >= w.minimumHeight())
            w.setGeometry(area);
    }
    w.show();
    const QString top10 = QStringLiteral("Generuji TOP 10 tabulku");
    w.setStatusPanel(TF_Hlavni::kStatusPanels - 1, top10, Qt::black, 0);
    QCoreApplication::processEvents();
    m_engine->showIdle(next);
    m_engine->SetAutostartDisplay(10);

    if (m_settings.ed_FTDI_popis.isEmpty() && !m_options.demo) {
        const auto answer = Prompt::question(
            QStringLiteral("Není nastaven žádný popisovač FTDI zařízení. Chcete provést autodetekci připojeného FTDI "
                           "zařízení ?"),
            QStringLiteral("Detekce FTDI"), Prompt::Icon::Question,
            Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::No);
        (void)answer; // adapter detection joins with the ramp link
    }
}
