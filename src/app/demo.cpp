#include "app/demo.h"

#include "common/paths.h"
#include "monitors/monitorsettings.h"
#include "ramp/hardwareconfig.h"
#include "settings/programsettings.h"
#include "settings/tracksettings.h"

QString Demo::trackName()
{
    return QStringLiteral("Demo okruh");
}

void Demo::prepareDataRoot()
{
    TrackSettings track;
    track.nazev = trackName();
    track.kola = 200;
    track.metry = 320;
    track.hodiny = 0;
    track.minuty = 3;
    track.sekundy = 0;
    track.Ed_Prodleva_min = 0;
    track.Ed_Prodleva = 20;
    track.ch_kola_limit_ignore = true;
    track.ed_spodni_limit_kola = 15;
    track.ED_cena = 250;
    track.poznamka = QStringLiteral("Simulovaná trať");
    // The priority flag stays off, as on a new track: a race takes the names typed for the coming
    // races (F7). The names table below is what "Načíst jména z definice trati." copies there.
    // Every pass goes to the running-race backup, as on a track that must survive a crash.
    track.ch_run_backup = true;
    track.names[0] = QStringLiteral("Novák");
    track.names[1] = QStringLiteral("Dvořák");
    track.names[2] = QStringLiteral("Černá");
    track.names[3] = QStringLiteral("O'Brien");
    track.names[4] = QStringLiteral("Svoboda");
    track.names[5] = QStringLiteral("Procházková");
    TrackFile(Paths::trackIni()).save(track);
    TrackList::save(Paths::windowsIni(), { TrackSettings::defaultTrackName(), trackName() });
    TrackList::setCurrentName(Paths::programIni(), trackName());

    // Ramp 1 is the lap line and starts races, ramps 2 and 3 time the PIT lane; the relay board
    // drives semaphore and beacon.
    HardwareConfig hardware;
    hardware.Rampa[0].Aktivni = true;
    hardware.Rampa[0].ProData = true;
    hardware.Rampa[0].ProStart = true;
    hardware.Rampa[1].Aktivni = true;
    hardware.Rampa[1].ProPITin = true;
    hardware.Rampa[2].Aktivni = true;
    hardware.Rampa[2].ProPITout = true;
    hardware.Rele.Aktivni = true;
    hardware.Rele.ProSemafor = true;
    hardware.Rele.ProMajak = true;
    hardware.Rele.DalkovePokyny = true;
    saveHardwareConfig(hardware, Paths::hwIni()).report();

    // The HTML monitors 1, 3 and 6 start with the program, each in its built-in window, so the
    // spectator pages fill as the demo race runs.
    MonitorSettings monitors = loadMonitorSettings(Paths::monitorIni());
    monitors.global.ext_mon_startup = true;
    for (int m : { 1, 3, 6 })
        monitors.global.setUsed(m, true);
    monitors.html1.ch_html_useexternal = false;
    monitors.html3.ch_html_useexternal3 = false;
    monitors.html3.Ch_html_PIT3 = true;
    monitors.html6.ch_html_useexternal6 = false;
    monitors.html6.ch_ext_mon_maximize6 = false;
    monitors.html1.ch_title1 = monitors.html3.ch_title3 = monitors.html6.ch_title6 = true;
    saveMonitorSettings(monitors, Paths::monitorIni());

    ProgramSettings settings = readProgramSettings(Paths::programIni());
    settings.Ch_autostart = true;
    settings.ed_autostart_minuty = 0;
    settings.ed_autostart_sekundy = 10;
    settings.Ch_test = false;
    writeProgramSettings(settings, Paths::programIni());
}
