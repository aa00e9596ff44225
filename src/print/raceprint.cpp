/*
 * Turns stored races and the change history into prepared prints and writes them as PDF files.
 * Each prepare method loads a report template, chosen by its counter or as the module's default,
 * and builds the report sections, from the archive except for the change history. It also fills in
 * the file name and title. writePdf then renders such a Prepared into the output folder. The print
 * settings are read from the ini files at construction and kept until reloadSettings. Template
 * problems go to a UserMessage or a prompt, archive problems to *error.
 */
#include "print/raceprint.h"

#include "common/prompt.h"
#include "print/mainprint.h"
#include "report/reportrenderer.h"
#include "settings/programsettingsstore.h"
#include "settings/trackrecordeditor.h"
#include "settings/tracksettings.h"
#include "store/audittrail.h"
#include "store/racearchive.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include "print/builtintemplates.h"

Q_LOGGING_CATEGORY(lcPrint, "lapora.print")

namespace {

// Removes the temporary template file on every path out of the print; a failure goes where the
// print's other problems go.
struct TemplateFileGuard {
    // Path of the temporary template file.
    QString path;
    UserMessage *problem = nullptr;
    ~TemplateFileGuard() { TemplateStore::deleteTemplateFiles(path, problem); }
};

} // namespace

RacePrint::RacePrint(RaceArchive &archive, const Paths &paths)
    : m_archive(archive)
    , m_paths(paths)
    , m_templates(archive.database(), paths.pts)
    , m_settings(loadPrintSettings(paths.programIni, paths.windowsIni))
{
}

// prepareRace uses this in-memory copy, so settings changed in the ini files take effect only
// after this call.
void RacePrint::reloadSettings()
{
    m_settings = loadPrintSettings(m_paths.programIni, m_paths.windowsIni);
}

bool RacePrint::saveSettings(QString *error) const
{
    return savePrintSettings(m_settings, m_paths.programIni, m_paths.windowsIni, error);
}

// Stops at the first failed install; templates installed before it stay installed.
bool RacePrint::installBuiltins(lapora::DateTimeMs now, QString *error)
{
    if (!m_templates.ensureTable(error))
        return false;
    for (const BuiltinTemplates::Builtin &b : BuiltinTemplates::all())
        if (!m_templates.installBuiltinTemplate(b.module, b.name, b.text, b.description, now, nullptr, error))
            return false;
    return true;
}

std::optional<ReportTemplate> RacePrint::loadTemplate(
    const QString &module, int selectedCounter, QString *name, UserMessage *problem)
{
    // With a problem given, the message is stored for the caller to show later; otherwise it is
    // shown at once. The returned nullopt converts to the empty template result.
    const auto fail = [problem](const QString &text, const QString &caption) {
        const UserMessage message { text, caption, Prompt::Icon::Error };
        if (problem)
            *problem = message;
        else
            message.show();
        return std::nullopt;
    };
    QString dbError;
    // A counter above 0 picks that exact template; 0 or less falls back to the module's default
    // template.
    std::optional<TemplateStore::Row> row = selectedCounter > 0 ? m_templates.byCounter(selectedCounter, &dbError)
                                                                : m_templates.defaultOf(module, &dbError);
    if (!row)
        return fail(QStringLiteral("Pro tisk %1 není k dispozici žádná výchozí tisková předloha.").arg(module)
                + (dbError.isEmpty() ? QString() : QStringLiteral("\n") + dbError),
            QStringLiteral("Chybí předloha"));
    if (name)
        *name = row->name;
    QString why;
    // The template text goes through a temporary file that is read back below. The guard's
    // destructor removes that file on every return that follows.
    TemplateFileGuard guard { m_templates.writeTemplateFile(row->counter, module, row->text, &why), problem };
    if (guard.path.isEmpty()) {
        qCWarning(lcPrint) << "temporary template file of" << module << "not written:" << why;
        // These two modules get their own message. The caption takes the module from its fifth
        // character: "TISK15R" gives "Chyba vytváření souboru 15R".
        if (module == QLatin1String("TISK15R") || module == QLatin1String("TISK20R"))
            return fail(QStringLiteral("Pokus o zobrazeni dat selhal !"),
                QStringLiteral("Chyba vytváření souboru ") + module.mid(4));
        // The named file is the module followed by the counter: VYSL1 with counter 3 gives
        // VYSL13.pts.
        return fail(QStringLiteral("Nepodařilo se vytvořit dočasný soubor předlohy: ") + module
                + QString::number(row->counter) + QStringLiteral(".pts"),
            QStringLiteral("Chyba vytváření souboru"));
    }
    // The file is declared after the guard, so it is closed before the guard's destructor deletes
    // it.
    QFile file(guard.path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Nepodařilo se přečíst dočasný soubor předlohy: ") + guard.path,
            QStringLiteral("Chyba vytváření souboru"));
    // The template is read as UTF-8; the reason for a parse failure comes back in why.
    auto report = ReportTemplate::parse(QString::fromUtf8(file.readAll()), &why);
    if (!report)
        return fail(
            QStringLiteral("Tisková předloha „%1“ (%2) je chybná, tisk se neprovede.\n%3").arg(row->name, module, why),
            QStringLiteral("Chybná předloha"));
    return report;
}

// The template is loaded before the race, so a missing or broken template fails without reading
// the archive.
std::optional<RacePrint::Prepared> RacePrint::prepareRace(const QString &raceId, bool withLaps, bool twenty,
    bool allPages, int selectedCounter, QString *error, UserMessage *problem)
{
    const PrintSettings &settings = m_settings;
    MainPrint::Request request;
    // twenty forces 20 columns; otherwise the settings give 5 to 14 columns, and the module
    // follows from that count.
    request.columns = twenty ? 20 : settings.columns();
    request.withLaps = withLaps;
    request.allPages = allPages;
    request.raceId = raceId;

    Prepared p;
    p.module = MainPrint::module(request.columns);
    auto report = loadTemplate(p.module, selectedCounter, &p.templateName, problem);
    if (!report)
        return std::nullopt;
    RaceArchive::StoredRace race;
    if (!m_archive.loadRace(raceId, m_archive.monthTableHolding(raceId), &race, error))
        return std::nullopt;

    const TrackFile tracks(m_paths.trackIni);
    QString holder;
    const TrackRecord record = tracks.readRecord(race.trackName, nullptr, &holder);
    TrackSettings track;
    tracks.load(race.trackName, track);
    // A record time of 0 is passed when the track has no record.
    request.record.time = record.present ? record.time : 0;
    request.record.holder = holder;
    request.record.lowerLimit = track.recordLimit();
    request.record.printHolder = TrackRecordEditor::readNameFlag(m_paths.programIni);
    request.page = racePage(raceId);
    // These are laps the audit trail marks as changed, passed on to MainPrint.
    request.manualLaps = AuditTrail::changedLaps(m_archive.database().database(), raceId);

    p.report = *report;
    p.sections = MainPrint::build(race, settings, request);
    p.raceId = raceId;
    // The name is <raceId>_<module>.pdf, so the same race and module always give the same file
    // name.
    p.fileName = raceId + u'_' + p.module + QStringLiteral(".pdf");
    p.title = QStringLiteral("Výsledky závodu %1 (%2)").arg(race.raceNumber).arg(raceId);
    return p;
}

// No problem is passed to loadTemplate here, so template failures are shown as a prompt at once.
std::optional<RacePrint::Prepared> RacePrint::prepareResultList(
    const QString &raceId, ResultList::Ranking ranking, int selectedCounter, QString *error)
{
    Prepared p;
    p.module = ResultList::module(ranking);
    auto report = loadTemplate(p.module, selectedCounter, &p.templateName);
    if (!report)
        return std::nullopt;
    RaceArchive::StoredRace race;
    if (!m_archive.loadRace(raceId, m_archive.monthTableHolding(raceId), &race, error))
        return std::nullopt;
    p.report = *report;
    p.sections = { ResultList::build(race, ranking, racePage(raceId)) };
    p.raceId = raceId;
    p.fileName = raceId + u'_' + p.module + QStringLiteral(".pdf");
    p.title = QStringLiteral("Výsledková listina závodu %1 (%2)").arg(race.raceNumber).arg(raceId);
    return p;
}

std::optional<RacePrint::Prepared> RacePrint::preparePit(const QString &raceId, int selectedCounter, QString *error)
{
    const QString monthTable = m_archive.monthTableHolding(raceId);
    QList<PitEvent> events;
    if (!m_archive.loadRacePits(raceId, monthTable, &events, error))
        return std::nullopt;
    PitPrint::Header header;
    RaceArchive::StoredRace race;
    // The race header is optional. When the race does not load, its error is dropped, the other
    // fields stay 0 or empty, and the number reads "unknown".
    if (m_archive.loadRace(raceId, monthTable, &race)) {
        header.raceNumber = QString::number(race.raceNumber);
        header.raceDate = race.raceDate;
        header.start = race.start;
        header.end = race.end;
        header.driverNames = race.driverNames;
    } else {
        header.raceNumber = QStringLiteral("unknown");
    }
    return preparePitFrom(raceId, header, events, selectedCounter);
}

// Takes a header and events that have already been gathered; preparePit ends here after reading
// them from the archive.
std::optional<RacePrint::Prepared> RacePrint::preparePitFrom(
    const QString &raceId, const PitPrint::Header &header, const QList<PitEvent> &events, int selectedCounter)
{
    Prepared p;
    p.module = PitPrint::module();
    auto report = loadTemplate(p.module, selectedCounter, &p.templateName);
    if (!report)
        return std::nullopt;
    p.report = *report;
    p.sections = { PitPrint::build(raceId, header, events) };
    p.raceId = raceId;
    p.fileName = raceId + u'_' + p.module + QStringLiteral(".pdf");
    p.title = QStringLiteral("PIT Stop závodu %1").arg(raceId);
    return p;
}

std::optional<RacePrint::Prepared> RacePrint::prepareChanges(int selectedCounter)
{
    Prepared p;
    p.module = ChangeHistory::module();
    auto report = loadTemplate(p.module, selectedCounter, &p.templateName);
    if (!report)
        return std::nullopt;
    p.report = *report;
    p.sections = { ChangeHistory::build() };
    // The change history belongs to no race, so the file name is fixed and raceId stays empty.
    p.fileName = QStringLiteral("zmeny.pdf");
    p.title = QStringLiteral("Poslední změny");
    return p;
}

RacePageAddress RacePrint::racePage(const QString &raceId) const
{
    // The program ini is read on each call, so a changed central setting applies to the next print
    // without reloadSettings.
    return RacePageAddress::of(ProgramSettingsStore::read(m_paths.programIni).central, raceId);
}

QString RacePrint::writePdf(const Prepared &prepared, QString *error) const
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(m_paths.output)) {
        if (error)
            *error = QStringLiteral("Složku %1 nelze vytvořit.").arg(m_paths.output);
        return QString();
    }
    const QString path = QDir(m_paths.output).filePath(prepared.fileName);
    const ReportRenderer renderer(prepared.report, prepared.sections);
    // On success the written path is returned; an empty string marks any failure.
    if (!renderer.writePdf(path, prepared.title, error))
        return QString();
    return path;
}
