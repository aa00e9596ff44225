/*
 * Loads and saves the print settings kept in two ini files. The Global keys of the program file go
 * through one shared walk of keys, used both by the reader and by the writer, so both always see
 * the same key list and limits. The advertising text is stored apart in the window file as a list
 * of lines: the lines are joined on load and split again on save. A save writes the program file
 * first and touches the window file only when that write succeeded.
 */
#include "print/printsettings.h"

#include "settings/programsettingsstore.h"
#include "settings/windowstatestore.h"

namespace {

const QString kGlobal = QStringLiteral("Global");
const QString kWindow = QStringLiteral("TFTisk");

// A key added here is both loaded and saved. The trailing numbers are handed to the visitor: a
// length for texts, the lowest and highest value for integers.
template <typename Settings, typename Visitor> void visitKeys(Settings &s, Visitor &&v)
{
    v.boolean(kGlobal, "ch_reklama", s.ch_reklama);
    v.boolean(kGlobal, "ch_rekord", s.ch_rekord);
    v.boolean(kGlobal, "ch_rekord_ano", s.ch_rekord_ano);
    v.text(kGlobal, "ED_LINE1", s.ED_LINE1, 30);
    v.text(kGlobal, "ED_LINE2", s.ED_LINE2, 50);
    v.integer(kGlobal, "R_typ_tisku", s.R_typ_tisku, 0, 1);
    v.integer(kGlobal, "R_Pocet_sloupcu", s.R_Pocet_sloupcu, 0, 9);
    v.integer(kGlobal, "R_Round", s.R_Round, 0, 1);
    v.boolean(kGlobal, "ch_draha", s.ch_draha);
    v.integer(kGlobal, "ed_tisk_jezdec_lng", s.ed_tisk_jezdec_lng, 5, 20);
    v.integer(kGlobal, "R_tisk_0_kol", s.R_tisk_0_kol, 0, 1);
    v.integer(kGlobal, "R_poradi_sloupcu", s.R_poradi_sloupcu, 0, 1);
    v.boolean(kGlobal, "ch_listy_kol", s.ch_listy_kol);
}

// The advertising text is kept line by line, as the window's memo stores its lines.
QStringList advertisingLines(const QString &text)
{
    // Windows line breaks are turned into plain ones first, so no line keeps a trailing \r:
    // "a\r\nb" gives ["a", "b"]. An empty text gives one empty line.
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(u'\n');
}

} // namespace

PrintSettings loadPrintSettings(const QString &programIni, const QString &windowsIni)
{
    PrintSettings s;
    ProgramSettingsStore::readKeys(programIni, [&s](const IniKeyReader &reader) { visitKeys(s, reader); });
    QStringList lines;
    WindowStateStore::readKeys(
        windowsIni, [&lines](const IniKeyReader &reader) { reader.stringList(kWindow, "M_zaver.Lines", lines); });
    // The text is cut to the limit after joining, so a longer memo in the file never exceeds 1000
    // characters in memory.
    s.M_zaver = lines.join(u'\n').left(PrintSettings::kAdvertisingLength);
    return s;
}

bool savePrintSettings(
    const PrintSettings &settings, const QString &programIni, const QString &windowsIni, QString *error)
{
    // An unreadable file is never overwritten: the save refuses and says so.
    if (!ProgramSettingsStore::writeKeys(programIni, [&settings](const IniKeyWriter &writer) {
            visitKeys(settings, writer);
        }).report(error))
        return false;
    // The text is cut before splitting, so the stored lines together hold at most
    // kAdvertisingLength characters.
    const QStringList lines = advertisingLines(settings.M_zaver.left(PrintSettings::kAdvertisingLength));
    // This is reached only after the program file was written. If this write fails, false is
    // returned, but the program file already holds the new values.
    return WindowStateStore::writeKeys(windowsIni, [&lines](const IniKeyWriter &writer) {
        writer.stringList(kWindow, "M_zaver.Lines", lines);
    }).report(error);
}
