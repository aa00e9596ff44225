/*
 * Reads, writes and removes a monitor window's saved state in the window-state ini file, keeping
 * each window class in its own section. The public functions hand a callback to WindowStateStore,
 * which supplies the open ini file. readState and writeState map the state onto the keys Left,
 * Top, Width, Height, Screen and Maximized, plus five font keys named by fontKey. A save followed
 * by a load returns the same state, as long as the values stay within the ranges readState
 * accepts.
 */
#include "monitors/windowstate.h"

#include "common/inifile.h"
#include "settings/windowstatestore.h"

#include <climits>

namespace MonitorWindowStorage {

namespace {

void readState(const IniFile &ini, const QString &windowClass, const QString &fontKey, MonitorWindowState &s)
{
    const QString &sec = windowClass;
    const int w = ini.readInt(sec, QStringLiteral("Width"), 0, 0, 20000);
    const int h = ini.readInt(sec, QStringLiteral("Height"), 0, 0, 20000);
    // Geometry is taken only when both width and height are stored and positive. Otherwise it
    // stays an empty QRect, which callers read as "nothing stored".
    if (w > 0 && h > 0) {
        s.geometry = QRect(ini.readInt(sec, QStringLiteral("Left"), 0, -20000, 20000),
            ini.readInt(sec, QStringLiteral("Top"), 0, -20000, 20000), w, h);
    }
    s.screen = ini.readString(sec, QStringLiteral("Screen"));
    s.maximized = ini.readBool(sec, QStringLiteral("Maximized"), false);
    // The font is read only when a font key is given and its _Name value is non-empty. A section
    // holding other font keys but no name gives no font at all.
    if (!fontKey.isEmpty() && !ini.readString(sec, fontKey + QStringLiteral("_Name")).isEmpty()) {
        MonitorFont f;
        f.name = ini.readString(sec, fontKey + QStringLiteral("_Name"));
        // When a key is absent these defaults apply: charset 238, white, 19 px high, style 0.
        f.charSet = ini.readInt(sec, fontKey + QStringLiteral("_CharSet"), 238, 0, 255);
        f.color = ini.readInt(sec, fontKey + QStringLiteral("_Color"), 0xFFFFFF, INT_MIN, 0xFFFFFF);
        f.size = ini.readInt(sec, fontKey + QStringLiteral("_Height"), 19, 4, 500);
        f.style = ini.readInt(sec, fontKey + QStringLiteral("_Style"), 0, 0, 15);
        s.listFont = f;
    }
}

void writeState(IniFile &ini, const QString &windowClass, const MonitorWindowState &state, const QString &fontKey)
{
    const QString &sec = windowClass;
    // An empty geometry writes none of the four position keys.
    if (state.geometry.isValid()) {
        ini.writeInt(sec, QStringLiteral("Left"), state.geometry.x());
        ini.writeInt(sec, QStringLiteral("Top"), state.geometry.y());
        ini.writeInt(sec, QStringLiteral("Width"), state.geometry.width());
        ini.writeInt(sec, QStringLiteral("Height"), state.geometry.height());
    }
    ini.writeString(sec, QStringLiteral("Screen"), state.screen);
    ini.writeBool(sec, QStringLiteral("Maximized"), state.maximized);
    // These are the same five keys, with the same suffixes, that readState looks for.
    if (!fontKey.isEmpty() && state.listFont) {
        const MonitorFont &f = *state.listFont;
        ini.writeString(sec, fontKey + QStringLiteral("_Name"), f.name);
        ini.writeInt(sec, fontKey + QStringLiteral("_CharSet"), f.charSet);
        ini.writeInt(sec, fontKey + QStringLiteral("_Color"), f.color);
        ini.writeInt(sec, fontKey + QStringLiteral("_Height"), f.size);
        ini.writeInt(sec, fontKey + QStringLiteral("_Style"), f.style);
    }
}

} // namespace

MonitorWindowState load(const QString &windowsIni, const QString &windowClass, const QString &fontKey)
{
    MonitorWindowState s;
    // The lambda captures s by reference, so the state is filled while readKeys runs and is
    // returned afterwards. Nothing stored leaves it default-constructed.
    WindowStateStore::readKeys(
        windowsIni, [&](const IniKeyReader &reader) { readState(reader.ini, windowClass, fontKey, s); });
    return s;
}

bool save(const QString &windowsIni, const QString &windowClass, const MonitorWindowState &state,
    const QString &fontKey, QString *error)
{
    // The store's result, through report, gives the return value and fills error when one is asked
    // for.
    return WindowStateStore::writeKeys(windowsIni, [&](const IniKeyWriter &writer) {
        writeState(writer.ini, windowClass, state, fontKey);
    }).report(error);
}

bool remove(const QString &windowsIni, const QString &windowClass, QString *error)
{
    return WindowStateStore::writeKeys(windowsIni, [&](const IniKeyWriter &writer) {
        // The whole section goes, font keys included, so the next load finds nothing stored.
        writer.ini.removeSection(windowClass);
    }).report(error);
}

} // namespace MonitorWindowStorage
