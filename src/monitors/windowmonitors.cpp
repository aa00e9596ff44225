/*
 * Holds the list models behind window monitors 2, 4 and 5 and their active flags. Lists 2 and 4
 * are rebuilt from the race engine when filled, which refresh does only for active outputs; list 4
 * is built from the kart numbers collected through clearPassLists and addPassRow. Monitor 5 is
 * recomputed on each tickMonitor5 from Monitor5State, and m_redraw5 forces every cell to be
 * rewritten on the next tick after fonts or the advertising text change. Monitor 4's background is
 * reset from the settings by a fill during a race and set to the end colour by
 * signalRaceEndOnMonitor4; each change emits background4Changed.
 */
#include "monitors/windowmonitors.h"

#include "common/clock.h"
#include "monitors/monitor2rows.h"
#include "monitors/monitor4rows.h"
#include "monitors/monitorsettings.h"
#include "race/raceengine.h"

#include <cmath>

WindowMonitors::WindowMonitors(MonitorSettings &settings, const RaceEngine &engine, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_engine(engine)
    , m_list2(Monitor2Rows::kColumns)
    , m_list4(Monitor4Rows::kColumns)
    , m_top5(2)
    , m_body5(2)
    , m_advert5(1)
    , m_background4(settings.mon4.col_bck4)
{
    // Until the first fill, list 2 shows just its header rows.
    m_list2.setRows(Monitor2Rows::header(m_settings.mon2));
    // Empty cells are set at each position the tick later writes: 2 × 2 in the top list, 4 × 2 in
    // the body and one advertising cell.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            m_top5.setCell(r, c, {});
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            m_body5.setCell(r, c, {});
    m_advert5.setCell(0, 0, {});
    applyMonitor5Fonts();
}

int WindowMonitors::index(int monitor)
{
    // The same mapping as WindowMonitorsUi::index: 2 → 0, 4 → 1, 5 → 2, other numbers → -1.
    return monitor == 2 ? 0 : monitor == 4 ? 1 : monitor == 5 ? 2 : -1;
}

bool WindowMonitors::isActive(int monitor) const
{
    const int i = index(monitor);
    return i >= 0 && m_active[size_t(i)];
}

void WindowMonitors::setActive(int monitor, bool active)
{
    const int i = index(monitor);
    // Other monitors are ignored, and activeChanged is emitted only on a real change.
    if (i < 0 || m_active[size_t(i)] == active)
        return;
    m_active[size_t(i)] = active;
    Q_EMIT activeChanged(monitor, active);
}

void WindowMonitors::fillMonitor2()
{
    m_list2.setRows(Monitor2Rows::build(m_settings.mon2, m_engine.state(), m_engine.data()));
}

void WindowMonitors::setBackground4(int bgr)
{
    if (bgr == m_background4)
        return;
    m_background4 = bgr;
    Q_EMIT background4Changed(bgr);
}

void WindowMonitors::fillMonitor4()
{
    // The normal colour returns only with a fill during a race, so the end colour stays after the
    // race until the next race.
    if (m_engine.state().RaceRunning)
        setBackground4(m_settings.mon4.col_bck4);
    m_list4.setRows(Monitor4Rows::build(m_settings.mon4, m_passes, m_engine.data()));
}

// Returns the text to show the operator; an empty string means the test rows are now in list 4.
QString WindowMonitors::testMonitor4()
{
    if (m_engine.state().RaceRunning)
        return QStringLiteral("Test zobrazení údajů na monitoru není možné provádět když běží závod!");
    if (!isActive(4))
        return QStringLiteral(
            "Test zobrazení údajů na monitoru není možné provést, protože monitor č. 4 není aktivní!");
    m_list4.setRows(Monitor4Rows::test(m_settings.mon4));
    return {};
}

void WindowMonitors::loadAdvert()
{
    QString error;
    m_advert.setLines(Monitor5Advert::load(m_advertPath, &error));
    // A load error is reported through problem; the lines that load returned are set either way.
    if (!error.isEmpty())
        Q_EMIT problem(error);
    m_redraw5 = true;
}

int WindowMonitors::scaled(int points) const
{
    // At least 1: 20 at scale 1.5 gives 30, and 1 at 0.2 gives 0, raised to 1.
    return qMax(1, int(std::lround(points * m_scale5)));
}

void WindowMonitors::applyMonitor5Fonts(double scale)
{
    const WindowMonitor5Settings &s = m_settings.mon5;
    // A scale of zero or below keeps the last one, so a call without a window size reuses the
    // window's last scale.
    if (scale > 0)
        m_scale5 = scale;
    // Starts from the model's current font, so only boldness and size change. Top and body sizes
    // are in points.
    QFont top = m_top5.baseFont();
    top.setBold(true);
    top.setPointSize(scaled(s.S_TOP_radek_size5));
    m_top5.setBaseFont(top);
    QFont body = m_body5.baseFont();
    body.setBold(true);
    body.setPointSize(scaled(s.S_BODY_radek_size5));
    m_body5.setBaseFont(body);
    const MonitorFont &f = s.font_reklama5;
    // The advertising font is taken in points from its MonitorFont, unlike the pixel-sized list
    // fonts of monitors 2 and 4.
    QFont advert(f.name, scaled(f.size));
    advert.setBold(f.bold());
    advert.setItalic(f.italic());
    advert.setUnderline(f.style & MonitorFont::Underline);
    advert.setStrikeOut(f.style & MonitorFont::StrikeOut);
    m_advert5.setBaseFont(advert);
    m_advert5.setTextColor(f.color);
    m_redraw5 = true;
}

void WindowMonitors::tickMonitor5()
{
    const WindowMonitor5Settings &s = m_settings.mon5;
    // The forced redraw is read and cleared first, so it applies to this tick only.
    const bool force = m_redraw5;
    m_redraw5 = false;
    // Without a beacon callback the beacon counts as off.
    const bool beacon = m_beaconOn ? m_beaconOn() : false;
    const Monitor5Texts t = Monitor5State::compute(s, m_engine.state(), beacon, Clock::now(), m_programStart);

    const auto cell = [](const QString &text, int color, int size, Qt::Alignment align) {
        MonitorCell c;
        c.text = text;
        c.color = color;
        c.size = size;
        c.align = align;
        return c;
    };
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const int numberSize = scaled(s.S_TOP_number_size5);
    const int timeSize = scaled(s.S_TOP_time_size5);
    m_top5.setCell(0, 0, cell(t.elapsed, s.col_TOP_number5, numberSize, left), force);
    m_top5.setCell(0, 1, cell(t.clock, s.col_TOP_time5, timeSize, right), force);
    // The cell under the elapsed time stays empty but keeps its colour and size.
    m_top5.setCell(1, 0, cell({}, s.col_TOP_number5, numberSize, left), force);
    m_top5.setCell(1, 1, cell(t.date, s.col_TOP_time5, timeSize, right), force);

    for (int r = 0; r < 4; ++r) {
        // Body row 1 uses the digit size; rows 0, 2 and 3 use the text size.
        const int size = scaled(r == 1 ? s.S_BODY_DIGIT_size5 : s.S_BODY_TEXT_size5);
        m_body5.setCell(r, 0, cell(t.body[r][0], s.col_BODY_L5, size, Qt::AlignCenter), force);
        m_body5.setCell(r, 1, cell(t.body[r][1], s.col_BODY_R5, size, Qt::AlignCenter), force);
    }

    QString advert;
    // tick gives true only when there is advertising text to show; a forced redraw without one
    // writes the present cell again, so the advertising line is redrawn with the rest.
    if (m_advert.tick(s.ch_reklama5, s.s_prehoz_mon5, advert)) {
        MonitorCell c;
        c.text = advert;
        c.align = Qt::AlignCenter;
        m_advert5.setCell(0, 0, c, force);
    } else if (force) {
        m_advert5.setCell(0, 0, m_advert5.rows().value(0).value(0), true);
    }
}

bool WindowMonitors::isOn(Output o) const
{
    // Only the three window-monitor outputs can be on here.
    switch (o) {
    case Output::WindowMonitor2:
        return isActive(2);
    case Output::WindowMonitor4:
        return isActive(4);
    case Output::WindowMonitor5:
        return isActive(5);
    default:
        return false;
    }
}

// The second argument is ignored, and an inactive monitor is not filled.
void WindowMonitors::refresh(Output o, bool)
{
    if (!isOn(o))
        return;
    if (o == Output::WindowMonitor2)
        fillMonitor2();
    else if (o == Output::WindowMonitor4)
        fillMonitor4();
    // Monitor 5 reads the race on its own tick.
}

void WindowMonitors::clearPassLists()
{
    m_passes.clear();
}

void WindowMonitors::addPassRow(int kart, const QString &, bool ignored, bool)
{
    // Ignored passes are left out; of the others only the kart number is kept, in arrival order.
    if (!ignored)
        m_passes.append(kart);
}

void WindowMonitors::signalRaceEndOnMonitor4()
{
    // Happens only when the Ch_ukonceni4 setting asks for it.
    if (m_settings.mon4.Ch_ukonceni4)
        setBackground4(m_settings.mon4.col_end4);
}
