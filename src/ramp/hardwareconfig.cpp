#include "ramp/hardwareconfig.h"

#include "common/inifile.h"
#include "common/inikeyreader.h"
#include "common/inikeywriter.h"

#include <climits>

namespace {

QString rampSection(int n)
{
    return QStringLiteral("Rampa%1").arg(n);
}

const QString kRele = QStringLiteral("Rele1");
const QString kInfo = QStringLiteral("InfoPanel1");
const QString kGlobal = QStringLiteral("Global");

// Every key of hw.ini, listed once for both load and save, in the order a save writes them: the
// four ramps, the Global key, the relay board, the information panel. Config is HardwareConfig
// when loading and const HardwareConfig when saving; the values a default-constructed
// HardwareConfig holds are the defaults of missing keys.
template <typename Config, typename Visitor> void visitKeys(Config &c, Visitor &&v)
{
    for (int i = 0; i < HardwareConfig::kRamps; ++i) {
        const QString s = rampSection(i + 1);
        auto &r = c.Rampa[i];
        v.integer(s, "PoradoveCislo", r.PoradoveCislo, INT_MIN, INT_MAX);
        v.boolean(s, "Definovano", r.Definovano);
        v.boolean(s, "Aktivni", r.Aktivni);
        v.integer(s, "Adresa", r.Adresa, 0, 255);
        v.text(s, "Popis", r.Popis, HardwareConfig::kMaxPopis);
        v.boolean(s, "ProData", r.ProData);
        v.boolean(s, "ProStart", r.ProStart);
        v.boolean(s, "ProPITin", r.ProPITin);
        v.boolean(s, "ProPITout", r.ProPITout);
    }
    v.boolean(kGlobal, "Ch_RAutoSync", c.Ch_RAutoSync);

    auto &rele = c.Rele;
    v.integer(kRele, "PoradoveCislo", rele.PoradoveCislo, INT_MIN, INT_MAX);
    v.boolean(kRele, "Definovano", rele.Definovano);
    v.boolean(kRele, "Aktivni", rele.Aktivni);
    v.integer(kRele, "Adresa", rele.Adresa, 0, 255);
    v.text(kRele, "Popis", rele.Popis, HardwareConfig::kMaxPopis);
    v.boolean(kRele, "ProSemafor", rele.ProSemafor);
    v.boolean(kRele, "ProMajak", rele.ProMajak);
    v.boolean(kRele, "ProFunkce3", rele.ProFunkce3);
    v.boolean(kRele, "ProFunkce4", rele.ProFunkce4);
    v.boolean(kRele, "DalkovePokyny", rele.DalkovePokyny);

    auto &info = c.InfoPanel;
    v.integer(kInfo, "PoradoveCislo", info.PoradoveCislo, INT_MIN, INT_MAX);
    v.boolean(kInfo, "Definovano", info.Definovano);
    v.written(kInfo, "Aktivni", info.Aktivni); // never read: the panel drives nothing
    v.integer(kInfo, "Adresa", info.Adresa, 0, 255);
    v.text(kInfo, "Popis", info.Popis, HardwareConfig::kMaxPopis);
    v.boolean(kInfo, "DoKonceM", info.DoKonceM);
    v.boolean(kInfo, "DoKonceH", info.DoKonceH);
    v.boolean(kInfo, "PosledniKolo", info.PosledniKolo);
    v.boolean(kInfo, "Hodiny", info.Hodiny);
}

} // namespace

HardwareConfig::HardwareConfig()
{
    for (int i = 0; i < kRamps; ++i) {
        Rampa[i].PoradoveCislo = i + 1;
        Rampa[i].Adresa = i + 1;
        Rampa[i].Popis = QStringLiteral("Rampa %1").arg(i + 1);
    }
    Rele.Popis = QStringLiteral("Rele 1");
    InfoPanel.Popis = QStringLiteral("Info panel 1");
}

bool HardwareConfig::isActive(int device) const
{
    if (device >= 1 && device <= kRamps)
        return Rampa[device - 1].Aktivni;
    if (device == 5)
        return Rele.Aktivni;
    return false;
}

int HardwareConfig::address(int device) const
{
    if (device >= 1 && device <= kRamps)
        return Rampa[device - 1].Adresa;
    if (device == 5)
        return Rele.Adresa;
    return 0;
}

int HardwareConfig::dataRampIndex() const
{
    int found = -1;
    for (int i = 0; i < kRamps; ++i) {
        if (Rampa[i].ProData)
            found = i;
    }
    return found;
}

HardwareConfig loadHardwareConfig(const QString &iniPath)
{
    IniFile ini(iniPath);
    ini.load();
    HardwareConfig c;
    visitKeys(c, IniKeyReader { ini });
    // As the program uses them: every device is defined, and the relay's functions 3 and 4 are
    // kept in the file but never used.
    for (TRampaHW &r : c.Rampa)
        r.Definovano = true;
    c.Rele.Definovano = true;
    c.Rele.ProFunkce3 = false;
    c.Rele.ProFunkce4 = false;
    c.InfoPanel.Definovano = true;
    return c;
}

SettingsSave saveHardwareConfig(const HardwareConfig &config, const QString &iniPath)
{
    IniFile ini(iniPath);
    ini.load(); // unreadable: write() refuses to overwrite it, and says why
    visitKeys(config, IniKeyWriter { ini });
    return ini.write();
}
