#pragma once

#include "common/timevalue.h"
#include "monitors/htmlpages.h"
#include "monitors/webdatasource.h"
#include "race/raceoutputs.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>

class PitLog;
class RaceEngine;
class Top10Services;
struct HardwareConfig;
struct MonitorSettings;
struct ProgramSettings;
struct TrackSettings;

// The three HTML spectator monitors (1, 3 and 6) as the race engine sees them: which are
// active, and their pages rewritten at the engine's refreshes. A page is written whole to a
// temporary file beside it and renamed over the old one, so a browser that reloads at any moment
// sees either the old page or the new one. A page whose text did not change is not written
// again while its file is still the one written last (a pass that changes nothing on a page
// costs neither a write nor a reload of the browsers that show it). The windows that show the
// pages follow pageWritten.
class HtmlMonitors : public QObject, public RaceOutputs, public WebDataSource
{
    Q_OBJECT

public:
    HtmlMonitors(MonitorSettings &settings, const RaceEngine &engine, const PitLog &pits,
        const ProgramSettings &program, const HardwareConfig &hardware, const TrackSettings &track,
        const QString &htmlFolder, QObject *parent = nullptr);

    // The TOP 10 entries shown in monitor 3's footer (loaded by the race engine and the one-shot
    // load below); without them the footer shows every position empty.
    void setTop10(Top10Services *top10) { m_top10 = top10; }
    // The first user line of the printouts, shown in monitor 3's header.
    void setFirstUserLine(const QString &text) { m_firstUserLine = text; }
    // The moment the program started: monitor 3's footer rotation counts from it.
    void setProgramStart(lapora::DateTimeMs start) { m_programStart = start; }

    static bool isHtmlMonitor(int monitor) { return monitor == 1 || monitor == 3 || monitor == 6; }
    bool isActive(int monitor) const;
    // Only the state: the windows and browsers are the caller's.
    void setActive(int monitor, bool active);

    // The page file of monitor 1, 3 or 6: the HTML folder, the trimmed name setting, ".html".
    QString pagePath(int monitor) const;
    HtmlPageSources sources() const;

    // writeHtmlMonitor1/3/6: build the page and write its file (whether the monitor is active or
    // not); the same text as written last is not written again while the file is as it was
    // left. Returns false when the file could not be written; lastError() says why.
    bool writeHtmlMonitor1();
    bool writeHtmlMonitor3();
    bool writeHtmlMonitor6();
    bool writePage(int monitor);
    QString lastError() const { return m_lastError; }
    // The bytes of the monitor's page as last written (empty before the first write).
    QByteArray page(int monitor) const;

    // WebDataSource: monitor 3's page in web-data mode, built now from the race (no file is
    // written, whether the monitor is on or not). TCP server 2 sends it, lines joined by CR LF.
    QStringList webDataLines() const override;

    // The one-shot load of the TOP 10 entries when monitor 3 becomes active and nothing has been
    // loaded since the program started; loadTop10Now() is what the timer runs.
    void startTop10Load();
    void loadTop10Now();
    bool top10LoadPending() const { return m_top10Timer.isActive(); }

    // RaceOutputs: the engine's refreshes of monitors 1, 3 and 6.
    bool isOn(Output o) const override;
    void refresh(Output o, bool raceRunning) override;

    // The page bytes as written: lines joined by CR LF, UTF-8.
    static QByteArray pageBytes(const QStringList &lines);

Q_SIGNALS:
    void activeChanged(int monitor, bool active);
    // The page file of the monitor was rewritten with a changed text (page() holds it).
    void pageWritten(int monitor);
    // A page could not be written (the text names the file and the reason).
    void writeFailed(int monitor, const QString &error);

private:
    static int index(int monitor);
    bool writeFile(int monitor, const QStringList &lines);

    // What was last written to a monitor's page file, and how the file looked right after.
    // The file is known by its size, modification time and (where there is one) its inode: a
    // page replaced, touched or removed by anyone else is written again.
    struct FileStamp {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        bool operator==(const FileStamp &) const = default;
    };
    struct Written {
        QString path;
        QByteArray bytes;
        FileStamp stamp;
    };
    static FileStamp stampOf(const QString &path);

    MonitorSettings &m_settings;
    const RaceEngine &m_engine;
    const PitLog &m_pits;
    const ProgramSettings &m_program;
    const HardwareConfig &m_hardware;
    const TrackSettings &m_track;
    QString m_folder;
    Top10Services *m_top10 = nullptr;
    QString m_firstUserLine = QStringLiteral("Motokáry");
    lapora::DateTimeMs m_programStart = 0;
    std::array<bool, 3> m_active {};
    std::array<Written, 3> m_written;
    QTimer m_top10Timer;
    QString m_lastError;
    QString m_lastFailure; // the last failure reported, so that a full disk is not reported per pass
};
