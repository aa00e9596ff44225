/*
 * Prepares a statistics report for printing through the race print machinery. installTemplates()
 * puts the built-in statistics templates into the template store. prepare() loads the template for
 * the report's module and builds a single section from the report. fileName() and title() give the
 * name of the printed file and its heading, and parameterList() gives the parameters and data
 * fields a template can use.
 */
#include "statistics/statisticsprint.h"

#include "common/timetext.h"
#include "print/statisticstemplates.h"
#include "print/templatestore.h"

using namespace StatisticsTexts;

namespace StatisticsPrint {

bool installTemplates(TemplateStore &store, lapora::DateTimeMs now, QString *error)
{
    // The table must exist before any template goes in.
    if (!store.ensureTable(error))
        return false;
    for (const BuiltinTemplates::Builtin &b : BuiltinTemplates::statisticsTemplates())
        if (!store.installBuiltinTemplate(b.module, b.name, b.text, b.description, now, nullptr, error))
            return false;
    return true;
}

ReportSection section(const StatisticsReport &report, const StatisticsRun::Request &request, lapora::DateTimeMs printed)
{
    ReportSection s;
    s.parameters = report.parameters(request.day, request.year, request.month);
    // The print date and time go last, where parameterList() lists them.
    s.parameters << lapora::TimeText::shortDate(printed) + u' '
            + lapora::TimeText::longTime(lapora::timeOfDay(printed));
    for (const StatisticsField &field : report.fields())
        s.fields << field.name;
    s.rows = report.rows();
    return s;
}

std::optional<RacePrint::Prepared> prepare(RacePrint &printing, const StatisticsReport &report,
    const StatisticsRun::Request &request, lapora::DateTimeMs printed, int selectedCounter)
{
    RacePrint::Prepared p;
    p.module = moduleCode(report.type);
    auto loaded = printing.loadTemplate(p.module, selectedCounter, &p.templateName);
    // No template was loaded, so there is nothing to print.
    if (!loaded)
        return std::nullopt;
    p.report = *loaded;
    p.sections = { section(report, request, printed) };
    // The name and the title follow the report's type, not the type given in the request.
    StatisticsRun::Request named = request;
    named.type = report.type;
    p.fileName = fileName(named);
    p.title = title(named);
    return p;
}

QString fileName(const StatisticsRun::Request &request)
{
    // Daily reports are named by day and monthly ones by year and month, zero-padded: month 3 is
    // written 03.
    const QString period = isDaily(request.type) ? request.day.toString(QStringLiteral("yyyy-MM-dd"))
                                                 : QStringLiteral("%1-%2")
                                                       .arg(request.year, 4, 10, QLatin1Char('0'))
                                                       .arg(request.month, 2, 10, QLatin1Char('0'));
    return moduleCode(request.type) + u'_' + period + QStringLiteral("_min") + QString::number(request.minimumLaps)
        + QStringLiteral(".pdf");
}

QString title(const StatisticsRun::Request &request)
{
    QString name;
    // For a type not listed below, the name stays empty and only the period is written.
    switch (request.type) {
    case StatisticType::DailyOperating:
        name = QStringLiteral("Denní provozní statistika");
        break;
    case StatisticType::MonthlyOperating:
        name = QStringLiteral("Měsíční provozní statistika");
        break;
    case StatisticType::DailyTurnover:
        name = QStringLiteral("Denní provozní obrat");
        break;
    case StatisticType::MonthlyTurnover:
        name = QStringLiteral("Měsíční provozní obrat");
        break;
    }
    if (isDaily(request.type))
        return name + u' ' + lapora::TimeText::shortDate(request.day);
    return name + u' ' + monthName(request.month) + u' ' + QString::number(request.year);
}

QString parameterList(StatisticType type)
{
    QStringList lines;
    if (isDaily(type)) {
        lines << QStringLiteral("Datum statistiky");
    } else {
        lines << QStringLiteral("Název měsíce") << QStringLiteral("Rok");
    }
    lines << QStringLiteral("Počet závodů");
    if (isTurnover(type))
        lines << QStringLiteral("Celková tržba v Kč") << QStringLiteral("Celková tržba v EUR");
    else
        lines << QStringLiteral("Celkový počet kol") << QStringLiteral("Celkový počet jízd")
              << QStringLiteral("Celkové provozní hodiny") << QStringLiteral("Celková dráha v km");
    lines << QStringLiteral("Minimální počet kol pro započtení jízdy") << QStringLiteral("Datum a čas tisku");
    QString text;
    // The lines are numbered from 1. A daily operating report lists 8 parameters and a monthly
    // turnover report lists 7.
    for (int i = 0; i < lines.size(); ++i)
        text += QStringLiteral("%1 Parametr - %2\n").arg(i + 1).arg(lines.at(i));
    // The list of data fields ends the text, with no newline after it.
    text += isTurnover(type) ? QStringLiteral("Pole dat: Zavody, Ceny_KC, Ceny_EUR")
                             : QStringLiteral("Pole dat: Kara, Pocet_kol, Pocet_jizd, Provozni_hod, Celkova_draha");
    return text;
}

} // namespace StatisticsPrint
