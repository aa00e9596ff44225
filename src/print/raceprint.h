#pragma once

#include "common/usermessage.h"
#include "print/otherprints.h"
#include "print/printsettings.h"
#include "print/templatestore.h"
#include "report/reportsection.h"
#include "report/reporttemplate.h"
#include "settings/racepageaddress.h"

#include <optional>

class RaceArchive;

// Prepares the reports of the print windows from the stored races: the template (the selected
// one or the module's default, through its temporary file), the parameters and the data set.
// Output (printer, preview, PDF) is the caller's; PDFs go to the print folder.
class RacePrint
{
public:
    struct Paths {
        QString programIni; // lapora.ini: the print settings, ch_jmeno
        QString windowsIni; // okna.ini: the advertising text
        QString trackIni; // lapora_trate.ini: the record of the race's track
        QString pts; // temporary template files
        QString output; // PDFs and exports ("tisk" in the data root)
    };

    struct Prepared {
        ReportTemplate report;
        QList<ReportSection> sections;
        QString module;
        QString templateName;
        QString raceId;
        // The PDF's file name in the output folder: race id + "_" + module + ".pdf".
        QString fileName;
        QString title;
    };

    RacePrint(RaceArchive &archive, const Paths &paths);

    TemplateStore &templates() { return m_templates; }
    // The main print's settings, read from the settings files when this object is made; the
    // print window edits them in place and saves them with "Uložit Nastavení".
    PrintSettings &settings() { return m_settings; }
    void reloadSettings();
    bool saveSettings(QString *error = nullptr) const;
    const Paths &paths() const { return m_paths; }

    // Creates the templates table when missing and installs every built-in template; false when
    // the database refused (the reason in *error).
    bool installBuiltins(lapora::DateTimeMs now, QString *error = nullptr);

    // printRace steps 1-6: columns 20 when `twenty`, else the chosen 5..14; with `allPages` every
    // page of karts, else only the first; the template `selectedCounter` or the module's
    // default. Template failures are told to the operator, or come back in *problem when asked
    // for (the automatic print after a race shows nothing); a race that is not stored gives
    // nothing with the reason in *error.
    std::optional<Prepared> prepareRace(const QString &raceId, bool withLaps, bool twenty, bool allPages,
        int selectedCounter = 0, QString *error = nullptr, UserMessage *problem = nullptr);
    std::optional<Prepared> prepareResultList(
        const QString &raceId, ResultList::Ranking ranking, int selectedCounter = 0, QString *error = nullptr);
    // The PIT print of a stored race (month PIT table).
    std::optional<Prepared> preparePit(const QString &raceId, int selectedCounter = 0, QString *error = nullptr);
    // The PIT print from a race's running backup: events and header given by the caller.
    std::optional<Prepared> preparePitFrom(
        const QString &raceId, const PitPrint::Header &header, const QList<PitEvent> &events, int selectedCounter = 0);
    std::optional<Prepared> prepareChanges(int selectedCounter = 0);

    // The race's page on the results site, as the settings file holds it now (empty: none).
    RacePageAddress racePage(const QString &raceId) const;

    // Writes the report into the output folder; returns the file's path, or empty with *error.
    QString writePdf(const Prepared &prepared, QString *error = nullptr) const;

    // The module's template text as printRace uses it, through its temporary file; nothing after
    // a message when it cannot be written or is not a valid template (with problem: the message
    // comes back there and nothing is shown).
    std::optional<ReportTemplate> loadTemplate(
        const QString &module, int selectedCounter, QString *name = nullptr, UserMessage *problem = nullptr);

private:
    RaceArchive &m_archive;
    Paths m_paths;
    TemplateStore m_templates;
    PrintSettings m_settings;
};
