#include "ramp/hardwareconfig.h"

#include "common/inifile.h"

namespace {

QString rampSection(int n)
{
    return QStringLiteral("Rampa%1").arg(n);
}

const QString kRele = QStringLiteral("Rele1");
const QString kInfo = QStringLiteral("InfoPanel1");
const QString kGlobal = QStringLiteral("Global");

QString limitedPopis(const QString &text)
{
    return text.left(HardwareConfig::kMaxPopis);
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

HardwareConfig LoadHardwareConfig(const QString &iniPath)
{
    IniFile ini(iniPath);
    ini.load();
    HardwareConfig c;
    for (int i = 0; i < HardwareConfig::kRamps; ++i) {
        const int n = i + 1;
        const QString s = rampSection(n);
        TRampaHW &r = c.Rampa[i];
        r.PoradoveCislo = ini.readInt(s, QStringLiteral("PoradoveCislo"), n);
        r.Definovano = ini.readBool(s, QStringLiteral("Definovano"), false);
        r.Aktivni = ini.readBool(s, QStringLiteral("Aktivni"), false);
        r.Adresa = ini.readInt(s, QStringLiteral("Adresa"), n, 0, 255);
        r.Popis = limitedPopis(ini.readString(s, QStringLiteral("Popis"), QStringLiteral("Rampa %1").arg(n)));
        r.ProData = ini.readBool(s, QStringLiteral("ProData"), false);
        r.ProStart = ini.readBool(s, QStringLiteral("ProStart"), false);
        r.ProPITin = ini.readBool(s, QStringLiteral("ProPITin"), false);
        r.ProPITout = ini.readBool(s, QStringLiteral("ProPITout"), false);
        r.Definovano = true;
    }
    TReleHW &rele = c.Rele;
    rele.PoradoveCislo = ini.readInt(kRele, QStringLiteral("PoradoveCislo"), 1);
    rele.Definovano = ini.readBool(kRele, QStringLiteral("Definovano"), false);
    rele.Aktivni = ini.readBool(kRele, QStringLiteral("Aktivni"), false);
    rele.Adresa = ini.readInt(kRele, QStringLiteral("Adresa"), 5, 0, 255);
    rele.Popis = limitedPopis(ini.readString(kRele, QStringLiteral("Popis"), QStringLiteral("Rele 1")));
    rele.ProSemafor = ini.readBool(kRele, QStringLiteral("ProSemafor"), false);
    rele.ProMajak = ini.readBool(kRele, QStringLiteral("ProMajak"), false);
    rele.ProFunkce3 = ini.readBool(kRele, QStringLiteral("ProFunkce3"), false);
    rele.ProFunkce4 = ini.readBool(kRele, QStringLiteral("ProFunkce4"), false);
    rele.DalkovePokyny = ini.readBool(kRele, QStringLiteral("DalkovePokyny"), false);
    rele.Definovano = true;
    rele.ProFunkce3 = false;
    rele.ProFunkce4 = false;

    TInfoPanelHW &info = c.InfoPanel;
    info.PoradoveCislo = ini.readInt(kInfo, QStringLiteral("PoradoveCislo"), 1);
    info.Definovano = ini.readBool(kInfo, QStringLiteral("Definovano"), false);
    info.Adresa = ini.readInt(kInfo, QStringLiteral("Adresa"), 8, 0, 255);
    info.Popis = limitedPopis(ini.readString(kInfo, QStringLiteral("Popis"), QStringLiteral("Info panel 1")));
    info.DoKonceM = ini.readBool(kInfo, QStringLiteral("DoKonceM"), false);
    info.DoKonceH = ini.readBool(kInfo, QStringLiteral("DoKonceH"), false);
    info.PosledniKolo = ini.readBool(kInfo, QStringLiteral("PosledniKolo"), false);
    info.Hodiny = ini.readBool(kInfo, QStringLiteral("Hodiny"), false);
    info.Definovano = true;
    info.Aktivni = false;

    c.Ch_RAutoSync = ini.readBool(kGlobal, QStringLiteral("Ch_RAutoSync"), false);
    return c;
}

bool SaveHardwareConfig(const HardwareConfig &c, const QString &iniPath, QString *error)
{
    IniFile ini(iniPath);
    if (!ini.load(error))
        return false;
    for (int i = 0; i < HardwareConfig::kRamps; ++i) {
        const QString s = rampSection(i + 1);
        const TRampaHW &r = c.Rampa[i];
        ini.writeInt(s, QStringLiteral("PoradoveCislo"), r.PoradoveCislo);
        ini.writeBool(s, QStringLiteral("Definovano"), r.Definovano);
        ini.writeBool(s, QStringLiteral("Aktivni"), r.Aktivni);
        ini.writeInt(s, QStringLiteral("Adresa"), r.Adresa);
        ini.writeString(s, QStringLiteral("Popis"), limitedPopis(r.Popis));
        ini.writeBool(s, QStringLiteral("ProData"), r.ProData);
        ini.writeBool(s, QStringLiteral("ProStart"), r.ProStart);
        ini.writeBool(s, QStringLiteral("ProPITin"), r.ProPITin);
        ini.writeBool(s, QStringLiteral("ProPITout"), r.ProPITout);
    }
    ini.writeBool(kGlobal, QStringLiteral("Ch_RAutoSync"), c.Ch_RAutoSync);

    const TReleHW &rele = c.Rele;
    ini.writeInt(kRele, QStringLiteral("PoradoveCislo"), rele.PoradoveCislo);
    ini.writeBool(kRele, QStringLiteral("Definovano"), rele.Definovano);
    ini.writeBool(kRele, QStringLiteral("Aktivni"), rele.Aktivni);
    ini.writeInt(kRele, QStringLiteral("Adresa"), rele.Adresa);
    ini.writeString(kRele, QStringLiteral("Popis"), limitedPopis(rele.Popis));
    ini.writeBool(kRele, QStringLiteral("ProSemafor"), rele.ProSemafor);
    ini.writeBool(kRele, QStringLiteral("ProMajak"), rele.ProMajak);
    ini.writeBool(kRele, QStringLiteral("ProFunkce3"), rele.ProFunkce3);
    ini.writeBool(kRele, QStringLiteral("ProFunkce4"), rele.ProFunkce4);
    ini.writeBool(kRele, QStringLiteral("DalkovePokyny"), rele.DalkovePokyny);

    const TInfoPanelHW &info = c.InfoPanel;
    ini.writeInt(kInfo, QStringLiteral("PoradoveCislo"), info.PoradoveCislo);
    ini.writeBool(kInfo, QStringLiteral("Definovano"), info.Definovano);
    ini.writeBool(kInfo, QStringLiteral("Aktivni"), info.Aktivni);
    ini.writeInt(kInfo, QStringLiteral("Adresa"), info.Adresa);
    ini.writeString(kInfo, QStringLiteral("Popis"), limitedPopis(info.Popis));
    ini.writeBool(kInfo, QStringLiteral("DoKonceM"), info.DoKonceM);
    ini.writeBool(kInfo, QStringLiteral("DoKonceH"), info.DoKonceH);
    ini.writeBool(kInfo, QStringLiteral("PosledniKolo"), info.PosledniKolo);
    ini.writeBool(kInfo, QStringLiteral("Hodiny"), info.Hodiny);
    return ini.save(error);
}
