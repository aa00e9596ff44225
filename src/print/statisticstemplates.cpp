/*
 * Builds the sample report templates of the four statistics modules as template text. layoutOf
 * turns a module code into a Layout holding the titles, the monthly and turnover flags and the
 * columns. templateText writes that layout out band by band through the text and line helpers,
 * numbering the parameters from the two flags. statisticsTemplate joins the two for one code, and
 * statisticsTemplates does so for each code of statisticsModules.
 */
#include "print/statisticstemplates.h"

#include <QRegularExpression>

namespace BuiltinTemplates {

namespace {

// Each layout's column widths add up to this: 90+50+50 for turnover and 20+34+34+50+52 for
// operating, so table rows span the full width.
constexpr double kWidth = 190; // A4 portrait inside 10 mm margins
const QString kHeaderFill = QStringLiteral("#e6e6e6");

// Prints at most two decimals, then strips trailing zeros and a bare point at the end only: 190
// becomes "190.00" then "190", 12.5 becomes "12.5", and 100 keeps its zeros because only ".00" is
// removed.
QString num(double v)
{
    return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// The extra style words, such as "bold", sit between the geometry and text=, followed by one space
// only when given. The content goes between the quotes unchanged, so placeholders like {P3} or
// {F:Kara} reach the report.
QString text(double x, double y, double w, double h, const QString &content, const QString &extra = QString())
{
    return QStringLiteral("text x=%1 y=%2 w=%3 h=%4 %5text=\"%6\"\n")
        .arg(num(x), num(y), num(w), num(h), extra.isEmpty() ? QString() : extra + u' ', content);
}

QString line(double x1, double y1, double x2, double y2, const QString &extra = QString())
{
    return QStringLiteral("line x1=%1 y1=%2 x2=%3 y2=%4%5\n")
        .arg(num(x1), num(y1), num(x2), num(y2), extra.isEmpty() ? QString() : u' ' + extra);
}

// parameter(3) gives "{P3}".
QString parameter(int n)
{
    return QStringLiteral("{P%1}").arg(n);
}

// heading is for the column header band, field is shown in the detail band as {F:field], width is
// in millimetres like kWidth, and align is written into the element as it is.
struct Column {
    QString heading;
    QString field;
    double width;
    QString align;
};

// What distinguishes the four statistics: the title, the period and the columns, and where
// their values sit among the parameters.
struct Layout {
    QString module;
    QString title;
    QString name;
    QString description;
    bool monthly = false;
    bool turnover = false;
    QString racesLabel;
    QList<Column> columns;
};

// An unknown code returns a default Layout with an empty module, which is what statisticsTemplate
// tests.
Layout layoutOf(const QString &module)
{
    Layout l;
    l.module = module;
    // The two flags are independent: STATM and STBTMO print a month and a year, while STBTDO and
    // STBTMO print currency columns instead of kart columns.
    l.monthly = module == QLatin1String("STATM") || module == QLatin1String("STBTMO");
    l.turnover = module.startsWith(QLatin1String("STBT"));
    if (module == QLatin1String("STATD")) {
        l.title = QStringLiteral("Denní provozní statistika");
        l.name = QStringLiteral("VZOR Denní provozní statistika");
        l.description = QStringLiteral("Výchozí tisková sestava pro denní provozní statistiku");
    } else if (module == QLatin1String("STATM")) {
        l.title = QStringLiteral("Měsíční provozní statistika");
        l.name = QStringLiteral("VZOR Měsíční provozní statistika");
        l.description = QStringLiteral("Výchozí tisková sestava pro měsíční provozní statistiku");
    } else if (module == QLatin1String("STBTDO")) {
        l.title = QStringLiteral("Denní provozní obrat");
        l.name = QStringLiteral("VZOR Denní provozní obrat");
        l.description = QStringLiteral("Výchozí tisková sestava pro denní provozní obrat");
    } else if (module == QLatin1String("STBTMO")) {
        l.title = QStringLiteral("Měsíční provozní obrat");
        l.name = QStringLiteral("VZOR měsíční provozní obrat");
        l.description = QStringLiteral("Výchozí tisková sestava pro měsíční provozní obrat");
    } else {
        return {};
    }
    l.racesLabel
        = module == QLatin1String("STBTMO") ? QStringLiteral("Počet závodů:") : QStringLiteral("Celkem závodů:");
    // The third turnover column has no heading because the "Ceny" header cell is stretched over
    // it.
    if (l.turnover)
        l.columns = { { QStringLiteral("Jízdy"), QStringLiteral("Zavody"), 90, QStringLiteral("left") },
            { QStringLiteral("Ceny"), QStringLiteral("Ceny_KC"), 50, QStringLiteral("right") },
            { QString(), QStringLiteral("Ceny_EUR"), 50, QStringLiteral("right") } };
    else
        l.columns = { { QStringLiteral("Kára"), QStringLiteral("Kara"), 20, QStringLiteral("center") },
            { QStringLiteral("Počet kol"), QStringLiteral("Pocet_kol"), 34, QStringLiteral("right") },
            { QStringLiteral("Počet jízd"), QStringLiteral("Pocet_jizd"), 34, QStringLiteral("right") },
            { QStringLiteral("Provozní hodiny"), QStringLiteral("Provozni_hod"), 50, QStringLiteral("right") },
            { QStringLiteral("Celková dráha (Km)"), QStringLiteral("Celkova_draha"), 52, QStringLiteral("right") } };
    return l;
}

QString templateText(const Layout &l)
{
    // The parameters: the period (one or two), the races, the totals, the minimum lap count and
    // the print date.
    const int period = l.monthly ? 2 : 1;
    // Worked numbers: STBTMO has period 2, races 3, totals 4..5, minimum 6 and printed 7. STATD
    // has races 2, totals 3..6, minimum 7 and printed 8. Both match the parameter order the
    // statistics pass.
    const int races = period + 1;
    const int totals = races + 1;
    const int totalCount = l.turnover ? 2 : 4;
    const int minimum = totals + totalCount;
    const int printed = minimum + 1;

    QString t;
    t += QStringLiteral("# %1 (%2).\n").arg(l.title, l.module);
    if (l.monthly)
        t += QStringLiteral("# {P1} měsíc, {P2} rok, {P3} počet závodů, ");
    else
        t += QStringLiteral("# {P1} datum, {P2} počet závodů, ");
    if (l.turnover)
        t += QStringLiteral("%1 celkem Kč, %2 celkem EUR,\n").arg(parameter(totals), parameter(totals + 1));
    else
        t += QStringLiteral("%1 kola, %2 jízdy,\n# %3 provozní hodiny, %4 dráha v km,\n")
                 .arg(parameter(totals), parameter(totals + 1), parameter(totals + 2), parameter(totals + 3));
    t += QStringLiteral("# %1 minimální počet kol, %2 datum tisku.\n").arg(parameter(minimum), parameter(printed));
    QStringList fields;
    for (const Column &c : l.columns)
        fields << c.field;
    t += QStringLiteral("# Data: ") + fields.join(QStringLiteral(", ")) + QStringLiteral(".\n");
    t += QStringLiteral("page size=A4 orientation=portrait margin=10 font=\"DejaVu Sans\" fontsize=10\n");

    // The header rows sit at fixed offsets inside the 38 mm band: title at 0, print date at 14,
    // period at 20, races at 26, and the rule at 35.
    t += QStringLiteral("band pageHeader height=38\n");
    t += text(0, 0, kWidth, 12, l.title, QStringLiteral("fontsize=24 bold"));
    t += text(0, 14, 32, 6, QStringLiteral("Datum tisku:"));
    t += text(32, 14, 80, 6, parameter(printed));
    if (l.monthly) {
        t += text(0, 20, 32, 6, QStringLiteral("Měsíc:"));
        t += text(32, 20, 60, 6, QStringLiteral("{P1}"), QStringLiteral("bold"));
        t += text(95, 20, 20, 6, QStringLiteral("Rok:"));
        t += text(115, 20, 40, 6, QStringLiteral("{P2}"), QStringLiteral("bold"));
    } else {
        t += text(0, 20, 32, 6, QStringLiteral("Datum:"));
        t += text(32, 20, kWidth - 32, 6, QStringLiteral("{P1}"), QStringLiteral("bold"));
    }
    t += text(0, 26, 32, 6, l.racesLabel);
    t += text(32, 26, 40, 6, parameter(races), QStringLiteral("bold"));
    t += line(0, 35, kWidth, 35, QStringLiteral("width=0.4"));

    const QString headStyle = QStringLiteral("frame bold align=center fill=") + kHeaderFill;
    t += QStringLiteral("band columnHeader height=7\n");
    double x = 0;
    for (int i = 0; i < l.columns.size(); ++i) {
        const Column &c = l.columns.at(i);
        // For turnover, the second heading spans 50+50 = 100 mm from x = 90, and the loop stops so
        // the nameless third column gets no cell of its own.
        if (l.turnover && i == 1) {
            // "Ceny" stands over both currency columns.
            t += text(x, 0, c.width + l.columns.at(2).width, 7, c.heading, headStyle);
            break;
        }
        t += text(x, 0, c.width, 7, c.heading, headStyle);
        x += c.width;
    }

    t += QStringLiteral("band detail height=6\n");
    x = 0;
    // Each column gets one framed cell showing its data field; only Kara is bold.
    for (const Column &c : l.columns) {
        t += text(x, 0, c.width, 6, QStringLiteral("{F:%1}").arg(c.field),
            QStringLiteral("frame align=") + c.align
                + (c.field == QLatin1String("Kara") ? QStringLiteral(" bold") : QString()));
        x += c.width;
    }

    t += QStringLiteral("band summary height=24\n");
    const QString sumStyle = QStringLiteral("frame bold fill=") + kHeaderFill;
    x = 0;
    for (int i = 0; i < l.columns.size(); ++i) {
        const Column &c = l.columns.at(i);
        QString content;
        if (i == 0)
            content = l.turnover ? QStringLiteral("Celkem:") : QStringLiteral("Součty");
        else
            content = parameter(totals + i - 1);
        t += text(x, 0, c.width, 7, content,
            sumStyle + QStringLiteral(" align=") + (i == 0 ? QStringLiteral("left") : c.align));
        x += c.width;
    }
    t += text(0, 11, 22, 6, QStringLiteral("Poznámka:"), QStringLiteral("bold"));
    t += text(22, 11, kWidth - 22, 6,
        QStringLiteral("Do výpočtu byly zahrnuty jen závody, kde měla kára minimálně: %1 průjezdů")
            .arg(parameter(minimum)));

    t += QStringLiteral("band pageFooter height=8\n");
    t += line(0, 1, kWidth, 1);
    // Monthly footers add the month and year parameters to the title.
    t += text(0, 2, kWidth / 2, 5, l.title + (l.monthly ? QStringLiteral(" {P1} {P2}") : QString()),
        QStringLiteral("fontsize=8 color=#555555"));
    t += text(kWidth / 2, 2, kWidth / 2, 5, QStringLiteral("Stránka číslo: {page} / {pages}"),
        QStringLiteral("align=right fontsize=8"));
    return t;
}

} // namespace

QStringList statisticsModules()
{
    return { QStringLiteral("STATD"), QStringLiteral("STATM"), QStringLiteral("STBTDO"), QStringLiteral("STBTMO") };
}

// Built in the field order module, name, description, template text.
Builtin statisticsTemplate(const QString &module)
{
    const Layout l = layoutOf(module);
    if (l.module.isEmpty())
        return {};
    return { l.module, l.name, l.description, templateText(l) };
}

// layoutOf knows each code of statisticsModules, so the list holds four non-empty entries in that
// order.
QList<Builtin> statisticsTemplates()
{
    QList<Builtin> list;
    for (const QString &module : statisticsModules())
        list.append(statisticsTemplate(module));
    return list;
}

} // namespace BuiltinTemplates
