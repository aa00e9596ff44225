#include "support/racefixture.h"

#include "race/pitlog.h"
#include "ramp/ramplink.h"

#include <QDate>

using namespace lapora;

int RecordingServices::nextRaceNumber(DateTimeMs day)
{
    // After two races saved on a day this gives 3, and a day without saved races gives 1.
    return storedPerDay.value(dayNumber(day), 0) + 1;
}

bool RecordingServices::writeLastRun(const QString &raceId)
{
    calls.append(QStringLiteral("writeLastRun ") + raceId);
    // The call is recorded even when it is made to fail.
    return !failLastRun;
}

bool RecordingServices::backupPass(const PassBackupRow &row)
{
    // A failing pass is not recorded, so backupRows holds only accepted rows.
    if (failBackupPass)
        return false;
    backupRows.append(row);
    return true;
}

bool RecordingServices::backupPitEvent(const QString &, const PitEvent &event, int)
{
    // Corrections are recorded before the failure flag is applied, unlike backupPass.
    backupCorrections.append(QStringLiteral("pit %1 %2 %3").arg(event.kart).arg(event.visitNumber).arg(event.status));
    return !failBackupCorrection;
}

bool RecordingServices::backupLastPassTime(const QString &, int kart, int lap, DateTimeMs time)
{
    // The time is logged after timeOrigin: a pass at origin + 65000 ms for kart 3, lap 2 gives
    // "lastPass 3 2 65000".
    backupCorrections.append(QStringLiteral("lastPass %1 %2 %3").arg(kart).arg(lap).arg(time - timeOrigin));
    return !failBackupCorrection;
}

bool RecordingServices::backupLapTime(const QString &, int kart, int lap, Ms lapTime)
{
    backupCorrections.append(QStringLiteral("lapTime %1 %2 %3").arg(kart).arg(lap).arg(lapTime));
    return !failBackupCorrection;
}

void RecordingServices::setStoring(bool storing)
{
    calls.append(storing ? QStringLiteral("storing on") : QStringLiteral("storing off"));
}

bool RecordingServices::initBackup(const RaceState &race)
{
    calls.append(QStringLiteral("initBackup"));
    if (failBackupInit)
        return false;
    // The id counts as taken from the backup's start, so raceIdTaken() is true before the race is
    // saved.
    takenIds.insert(race.RaceId);
    return true;
}

bool RecordingServices::backupDriverNames(const RaceState &, const RaceData &)
{
    calls.append(QStringLiteral("backupDriverNames"));
    return !failBackupNames;
}

void RecordingServices::closeBackup(const QString &raceId)
{
    calls.append(QStringLiteral("closeBackup ") + raceId);
}

void RecordingServices::loadTop10(const QString &trackName)
{
    calls.append(QStringLiteral("loadTop10 ") + trackName);
}

void RecordingServices::mergeTop10(const RaceState &, const RaceData &, Ms limit, int days)
{
    calls.append(QStringLiteral("mergeTop10 %1 %2").arg(limit).arg(days));
}

bool RecordingServices::saveRace(const RaceState &race, const RaceData &)
{
    calls.append(QStringLiteral("saveRace ") + race.RaceId);
    if (failSave)
        return false;
    takenIds.insert(race.RaceId);
    // These per-day counts are what nextRaceNumber() adds one to.
    storedPerDay[dayNumber(race.RaceDate)] += 1;
    return true;
}

Ms RecordingServices::readTrackRecord(const QString &)
{
    return trackRecord;
}

bool RecordingServices::writeTrackRecord(const QString &trackName, const QString &raceId, Ms time)
{
    // The two-string arg() fills %1 and %2, and the following arg(time) fills %3.
    calls.append(QStringLiteral("writeTrackRecord %1 %2 %3").arg(trackName, raceId).arg(time));
    return true;
}

void RecordingServices::writeRecordNameFlag(bool value)
{
    calls.append(QStringLiteral("ch_jmeno ") + (value ? u'1' : u'0'));
}

QStringList RecordingServices::definedDriverNames(DateTimeMs, int)
{
    return definedNames;
}

bool RecordingServices::printRace(const QString &raceId)
{
    calls.append(QStringLiteral("printRace ") + raceId);
    return true;
}

void RecordingServices::timeSyncAfterRace()
{
    calls.append(QStringLiteral("timeSyncAfterRace"));
}

bool RecordingServices::startBeaconAfterRace(int coolDownSeconds)
{
    // With no beacon, or with a run going, it refuses without recording anything.
    if (!beacon || beaconOn)
        return false;
    beaconOn = true;
    // The length comes from RampLink's own formula, so `settings` and `link` must be set; the
    // fixture's constructor sets both.
    beaconSeconds = RampLink::beaconDurationSeconds(settings->ED_MajakTime, coolDownSeconds);
    link->MajakOn = true;
    calls.append(QStringLiteral("startBeacon %1").arg(beaconSeconds));
    return true;
}

void RecordingServices::stopBeacon()
{
    beaconOn = false;
    link->MajakOn = false;
}

QString RecordingOutputs::name(Output o)
{
    switch (o) {
    case Output::HtmlMonitor1:
        return QStringLiteral("html1");
    case Output::WindowMonitor2:
        return QStringLiteral("win2");
    case Output::HtmlMonitor3:
        return QStringLiteral("html3");
    case Output::TcpServer1:
        return QStringLiteral("tcp1");
    case Output::TcpServer2:
        return QStringLiteral("tcp2");
    case Output::WindowMonitor4:
        return QStringLiteral("win4");
    case Output::WindowMonitor5:
        return QStringLiteral("win5");
    case Output::HtmlMonitor6:
        return QStringLiteral("html6");
    case Output::LiveWeb:
        return QStringLiteral("live");
    }
    // Reached only for a value outside the listed enumerators.
    return QStringLiteral("?");
}

void RecordingOutputs::refresh(Output o, bool raceRunning)
{
    QString text = QStringLiteral("refresh ") + name(o);
    // Only TcpServer1's refresh notes whether a race runs.
    if (o == Output::TcpServer1)
        text += raceRunning ? QStringLiteral(" running") : QStringLiteral(" stopped");
    calls.append(text);
}

void RecordingOutputs::addPassRow(int kart, const QString &timeText, bool ignored, bool restored)
{
    // addPassRow(7, "1:02.345", true, false) records "row 7 1:02.345 ignored".
    calls.append(QStringLiteral("row %1 %2%3%4")
                     .arg(kart)
                     .arg(timeText, ignored ? QStringLiteral(" ignored") : QString(),
                         restored ? QStringLiteral(" restored") : QString()));
}

QStringList RecordingOutputs::rows() const
{
    QStringList out;
    for (const QString &c : calls)
        if (c.startsWith(QStringLiteral("row ")))
            out.append(c.mid(4));
    return out;
}

void RecordingOutputs::turnOnAll()
{
    // Every enum value whose integer lies from HtmlMonitor1 to HtmlMonitor6 is turned on.
    for (int i = int(Output::HtmlMonitor1); i <= int(Output::HtmlMonitor6); ++i)
        on.insert(i);
}

QStringList RecordingOutputs::refreshes() const
{
    QStringList out;
    for (const QString &c : calls)
        if (c.startsWith(QStringLiteral("refresh ")))
            out.append(c.mid(8));
    return out;
}

RaceFixture::RaceFixture(RaceBackup *backup)
    : clock(fromQDate(QDate(2026, 5, 14)) + hms(14, 30, 0))
{
    // The clock is installed before the engine is built and initialised, so they read the manual
    // time.
    Clock::install(&clock);
    // The services need these pointers for the beacon and RTS calls.
    services.link = &link;
    services.settings = &settings;
    track.nazev = QStringLiteral("Okruh");
    origin = clock.now();
    services.timeOrigin = origin;
    engine = std::make_unique<RaceEngine>(
        settings, track, services, services, backup ? *backup : services, outputs, notices);
    engine->initialise();
    passes = std::make_unique<PassProcessor>(*engine, hardware, settings, track, outputs, sounds);
    passes->setErrorLog(&errorLog);
    // Each played sound only increments the counter that tests read.
    sounds.setPlayer([this] { ++soundsPlayed; });
}

void RaceFixture::standardHardware()
{
    hardware.Rampa[0].Aktivni = true;
    hardware.Rampa[0].ProData = true;
    hardware.Rampa[0].ProStart = true;
    hardware.Rele.Aktivni = true;
    hardware.Rele.DalkovePokyny = true;
}

void RaceFixture::pass(int ramp, int kart, Ms at, const QString &accu)
{
    TPrujezd e;
    // pass(1, 12, 5000) gives ramp 1, kart 12, with time origin + 5000 ms.
    e.Rampa = quint8(ramp);
    e.Kara = quint8(kart);
    e.Accu = accu;
    e.Cas = origin + at;
    passes->processPass(e);
}

void RaceFixture::relay(bool start, bool stop, bool stopWithoutPrint)
{
    TPrujezd e;
    // Relay commands are a record from ramp 5 carrying only the three command flags.
    e.Rampa = 5;
    e.Start = start;
    e.Stop = stop;
    e.StopBezTisku = stopWithoutPrint;
    passes->processPass(e);
}

RaceFixture::~RaceFixture()
{
    // The processor goes before the engine it refers to, and the clock is uninstalled last, after
    // both are gone.
    passes.reset();
    engine.reset();
    Clock::install(nullptr);
}

void RaceFixture::addLap(int kart, int lap, Ms value)
{
    // qFatal ends the whole test run: with PassCount 2, asking for lap 3 aborts.
    if (engine->data().PassCount[kart] != lap)
        qFatal("addLap: lap %d of kart %d out of order", lap, kart);
    // Lap 0 is the zero pass with an empty accu text, and later laps reuse the kart's current accu
    // text.
    if (lap == 0)
        engine->recordZeroPass(kart, clock.now(), value, QString(), false);
    else
        engine->recordLap(kart, clock.now(), value, engine->data().AccuText[kart]);
}

void RaceFixture::tickCoolDown(int ticks)
{
    for (int i = 0; i < ticks; ++i) {
        // One second per tick, so tickCoolDown(5) moves the clock 5 s and calls the handler five
        // times.
        clock.advance(kMsPerSecond);
        engine->onCoolDownTick();
    }
}
