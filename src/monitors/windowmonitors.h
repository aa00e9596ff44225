#pragma once

#include "common/timevalue.h"
#include "monitors/monitor5state.h"
#include "monitors/monitorlistmodel.h"
#include "race/raceoutputs.h"

#include <QObject>

#include <array>
#include <functional>

class RaceEngine;
struct MonitorSettings;

// Window monitors 2, 4 and 5 as the race engine sees them: which are active, and the lists
// their windows show, filled here from the race data (the windows only draw the models).
// Monitor 2 is the running standings, monitor 4 the last passes over the finish ramp, and
// monitor 5 the state of the current and next race, recomputed on its own 100 ms tick.
class WindowMonitors : public QObject, public RaceOutputs
{
    Q_OBJECT

public:
    WindowMonitors(MonitorSettings &settings, const RaceEngine &engine, QObject *parent = nullptr);

    static bool isWindowMonitor(int monitor) { return monitor == 2 || monitor == 4 || monitor == 5; }
    bool isActive(int monitor) const;
    void setActive(int monitor, bool active);

    MonitorListModel &list2() { return m_list2; }
    MonitorListModel &list4() { return m_list4; }
    MonitorListModel &top5() { return m_top5; }
    MonitorListModel &body5() { return m_body5; }
    MonitorListModel &advert5() { return m_advert5; }

    // Monitor 2: the header row and the standings.
    void fillMonitor2();
    // Monitor 4: the last passes; during a race its background is col_bck4 again.
    void fillMonitor4();
    // "Test" of monitor 4: returns the refusal text when a test cannot run now, else fills the
    // list with sample rows and returns an empty text.
    QString testMonitor4();
    // The background of monitor 4's list (0xBBGGRR): col_bck4, or col_end4 after a race end.
    int background4() const { return m_background4; }
    // The received passes (kart numbers, oldest first) monitor 4 is filled from.
    const QList<int> &passes() const { return m_passes; }

    // Monitor 5: what decides its texts besides the race.
    void setBeaconSource(std::function<bool()> beaconOn) { m_beaconOn = std::move(beaconOn); }
    void setProgramStart(lapora::DateTimeMs start) { m_programStart = start; }
    void setAdvertPath(const QString &path) { m_advertPath = path; }
    QString advertPath() const { return m_advertPath; }
    // The advertising lines are read again from their file (at opening and after an edit).
    void loadAdvert();
    Monitor5Advert &advert() { return m_advert; }
    // The 100 ms tick: every cell recomputed, written only when its text changed (or every
    // cell once after requestRedraw5()).
    void tickMonitor5();
    void requestRedraw5() { m_redraw5 = true; }
    // The list fonts of monitor 5 (sizes from the settings) and the scale of all its type (the
    // window's size against its 640 × 480 design).
    void applyMonitor5Fonts(double scale = 0); // 0 keeps the current scale
    double monitor5Scale() const { return m_scale5; }

    // RaceOutputs
    bool isOn(Output o) const override;
    void refresh(Output o, bool raceRunning) override;
    void clearPassLists() override;
    void addPassRow(int kart, const QString &timeText, bool ignored, bool restored) override;
    void signalRaceEndOnMonitor4() override;

Q_SIGNALS:
    void activeChanged(int monitor, bool active);
    void background4Changed(int bgr);
    // A message for the operator (the advertising file could not be written).
    void problem(const QString &text);

private:
    static int index(int monitor);
    void setBackground4(int bgr);
    int scaled(int points) const;

    MonitorSettings &m_settings;
    const RaceEngine &m_engine;
    std::array<bool, 3> m_active {};
    MonitorListModel m_list2;
    MonitorListModel m_list4;
    MonitorListModel m_top5;
    MonitorListModel m_body5;
    MonitorListModel m_advert5;
    QList<int> m_passes;
    int m_background4 = 0;
    std::function<bool()> m_beaconOn;
    lapora::DateTimeMs m_programStart = 0;
    QString m_advertPath;
    Monitor5Advert m_advert;
    bool m_redraw5 = true;
    double m_scale5 = 1.0;
};
