/*
 * Keeps the HTML pages of spectator monitors 1, 3 and 6 on disk in step with the race. index()
 * maps monitor numbers to slots 0–2 of m_active and m_written. Each write builds the page lines
 * from sources(), turns them into bytes and passes them to writeFile, which skips the write when
 * path, bytes and file stamp all match the last write. The race engine drives writes through isOn
 * and refresh, which act only on active monitors. The TOP 10 load waits on a single-shot timer and
 * ends by rewriting monitor 3.
 */
#include "monitors/htmlmonitors.h"

#include "common/clock.h"
#include "monitors/monitorsettings.h"
#include "monitors/pagefile.h"
#include "race/pitlog.h"
#include "race/pittracker.h"
#include "race/raceengine.h"
#include "ramp/hardwareconfig.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"
#include "store/top10services.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

Q_LOGGING_CATEGORY(lcHtmlMonitors, "lapora.monitors")

namespace {
constexpr int kTop10LoadDelayMs = 3000;
} // namespace

HtmlMonitors::HtmlMonitors(MonitorSettings &settings, const RaceEngine &engine, const PitLog &pits,
    const ProgramSettings &program, const HardwareConfig &hardware, const TrackSettings &track,
    const QString &htmlFolder, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_engine(engine)
    , m_pits(pits)
    , m_program(program)
    , m_hardware(hardware)
    , m_track(track)
    , m_folder(htmlFolder)
{
    m_top10Timer.setSingleShot(true);
    m_top10Timer.setInterval(kTop10LoadDelayMs);
    connect(&m_top10Timer, &QTimer::timeout, this, &HtmlMonitors::loadTop10Now);
}

int HtmlMonitors::index(int monitor)
{
    // Maps 1 → 0, 3 → 1 and 6 → 2; any other number gives -1. Callers check for -1 before
    // indexing, except writeFile, whose callers pass only 1, 3 or 6.
    return monitor == 1 ? 0 : monitor == 3 ? 1 : monitor == 6 ? 2 : -1;
}

bool HtmlMonitors::isActive(int monitor) const
{
    const int i = index(monitor);
    return i >= 0 && m_active[size_t(i)];
}

void HtmlMonitors::setActive(int monitor, bool active)
{
    const int i = index(monitor);
    // Unknown monitors and unchanged states return early, so activeChanged fires only on a real
    // change.
    if (i < 0 || m_active[size_t(i)] == active)
        return;
    m_active[size_t(i)] = active;
    Q_EMIT activeChanged(monitor, active);
}

QString HtmlMonitors::pagePath(int monitor) const
{
    QString name;
    switch (monitor) {
    case 1:
        name = m_settings.html1.ed_html_file1;
        break;
    case 3:
        name = m_settings.html3.ed_html_file3;
        break;
    case 6:
        name = m_settings.html6.ed_html_file6;
        break;
    default:
        return QString();
    }
    // For example, the name setting " tabule " in folder html gives html/tabule.html.
    return QDir(m_folder).filePath(name.trimmed() + QStringLiteral(".html"));
}

HtmlPageSources HtmlMonitors::sources() const
{
    HtmlPageSources s;
    s.race = &m_engine.state();
    s.data = &m_engine.data();
    s.pits = &m_pits;
    s.top10 = m_top10 ? &m_top10->entries() : nullptr;
    s.trackName = m_track.nazev;
    s.firstUserLine = m_firstUserLine;
    s.pitMinimumSeconds = m_program.ed_PITStop_MimimalniDoba;
    s.top10Days = m_program.ed_top10_dny;
    s.pitDuplex = PitTracker::hasPitExit(m_hardware);
    // The clock is read on every call, so each page build sees the current time.
    s.now = Clock::now();
    s.programStart = m_programStart;
    return s;
}

QByteArray HtmlMonitors::pageBytes(const QStringList &lines)
{
    return HtmlPages::utf8Lines(lines, false);
}

QByteArray HtmlMonitors::page(int monitor) const
{
    const int i = index(monitor);
    return i < 0 ? QByteArray() : m_written[size_t(i)].bytes;
}

HtmlMonitors::FileStamp HtmlMonitors::stampOf(const QString &path)
{
    FileStamp stamp;
#ifdef Q_OS_UNIX
    struct stat st;
    // A missing path, a failed stat or anything other than a regular file yields the default stamp
    // with size -1, which writeFile never treats as a match.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.size = qint64(st.st_size);
    // Seconds and nanoseconds are folded into one count; for example, 12 s and 5 ns give
    // 12000000005.
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.inode = quint64(st.st_ino);
#else
    const QFileInfo info(path);
    if (!info.isFile())
        return stamp;
    stamp.size = info.size();
    // Here times have only millisecond precision and the inode stays 0, so two writes of the same
    // size within one millisecond give equal stamps.
    stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    return stamp;
}

bool HtmlMonitors::writeFile(int monitor, const QStringList &lines)
{
    const QString path = pagePath(monitor);
    const QByteArray bytes = pageBytes(lines);
    Written &last = m_written[size_t(index(monitor))];
    // Skipping needs all four conditions: the same path (a renamed setting forces a write), the
    // same bytes, a stamp taken after a successful write, and the file on disk still carrying that
    // stamp.
    if (last.path == path && last.bytes == bytes && last.stamp.size >= 0 && stampOf(path) == last.stamp)
        return true;
    QString error;
    if (PageFile::replace(path, bytes, &error)) {
        m_lastError.clear();
        m_lastFailure.clear();
        last.path = path;
        last.bytes = bytes;
        // The stamp is taken after the replace, so it describes the file as this write left it.
        last.stamp = stampOf(path);
        Q_EMIT pageWritten(monitor);
        return true;
    }
    // Resetting the slot makes the next pass write again, even with the same text.
    last = Written();
    m_lastError = QStringLiteral("Stránku monitoru č.%1 se nepodařilo zapsat do %2: %3").arg(monitor).arg(path, error);
    // A failure with the same message as the last one reported only updates m_lastError. The
    // warning and writeFailed are sent again only after a success clears m_lastFailure or when the
    // message differs.
    if (m_lastError != m_lastFailure) {
        m_lastFailure = m_lastError;
        qCWarning(lcHtmlMonitors).noquote() << m_lastError;
        Q_EMIT writeFailed(monitor, m_lastError);
    }
    return false;
}

bool HtmlMonitors::writeHtmlMonitor1()
{
    return writeFile(1, HtmlPages::monitor1(m_settings.html1, sources()));
}

bool HtmlMonitors::writeHtmlMonitor3()
{
    return writeFile(3, HtmlPages::monitor3(m_settings.html3, sources(), HtmlPages::Mode::File));
}

QStringList HtmlMonitors::webDataLines() const
{
    return HtmlPages::monitor3(m_settings.html3, sources(), HtmlPages::Mode::WebData);
}

bool HtmlMonitors::writeHtmlMonitor6()
{
    return writeFile(6, HtmlPages::monitor6(m_settings.html6, sources()));
}

bool HtmlMonitors::writePage(int monitor)
{
    switch (monitor) {
    case 1:
        return writeHtmlMonitor1();
    case 3:
        return writeHtmlMonitor3();
    case 6:
        return writeHtmlMonitor6();
    default:
        return false;
    }
}

void HtmlMonitors::startTop10Load()
{
    if (m_top10 && !m_top10->loadedSinceStart())
        m_top10Timer.start();
}

void HtmlMonitors::loadTop10Now()
{
    // Stopping the timer means a direct call cancels any pending scheduled load, so the entries
    // are not loaded twice.
    m_top10Timer.stop();
    if (m_top10)
        m_top10->loadTop10(m_track.nazev);
    // Monitor 3 is rewritten even when inactive, so its footer holds the loaded entries.
    writeHtmlMonitor3();
}

bool HtmlMonitors::isOn(Output o) const
{
    switch (o) {
    case Output::HtmlMonitor1:
        return isActive(1);
    case Output::HtmlMonitor3:
        return isActive(3);
    case Output::HtmlMonitor6:
        return isActive(6);
    default:
        return false;
    }
}

// The raceRunning flag is ignored; only an active monitor is rewritten.
void HtmlMonitors::refresh(Output o, bool)
{
    if (!isOn(o))
        return;
    switch (o) {
    case Output::HtmlMonitor1:
        writeHtmlMonitor1();
        break;
    case Output::HtmlMonitor3:
        writeHtmlMonitor3();
        break;
    case Output::HtmlMonitor6:
        writeHtmlMonitor6();
        break;
    default:
        break;
    }
}
