// The PDF of a full race: 99 karts × 2000 laps, every page of the main print with lap rows
// (5 kart columns a page), and the result list. Prints the time of building the data, laying out
// and writing the PDF, and the CPU time (user + system) of the whole document, which a busy
// machine changes less than the wall time. With a folder argument the PDFs are kept there.
#include "benchcpu.h"
#include "common/timevalue.h"
#include "print/builtintemplates.h"
#include "print/mainprint.h"
#include "print/otherprints.h"
#include "report/reportrenderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();

    RaceArchive::StoredRace race;
    race.raceId = QStringLiteral("2612131405");
    race.raceNumber = 12;
    race.raceDate = lapora::fromQDate(QDate(2026, 12, 13));
    race.start = lapora::hms(14, 5, 0);
    race.end = lapora::hms(22, 40, 0);
    race.lapLength = 320;
    race.trackName = QStringLiteral("Hala Brno");
    for (int lap = 0; lap <= 2000; ++lap) {
        QList<lapora::Ms> row;
        for (int kart = 1; kart <= 99; ++kart)
            row.append(lap == 0 ? 4000 + kart : 30000 + (kart * 37 + lap * 11) % 4000);
        race.laps.append(row);
    }

    for (int columns : { 5, 14 }) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuMs();
        PrintSettings settings;
        settings.R_Pocet_sloupcu = columns - 5;
        MainPrint::Request request;
        request.columns = columns;
        request.raceId = race.raceId;
        const QList<ReportSection> sections = MainPrint::build(race, settings, request);
        const qint64 built = timer.elapsed();
        const auto report = ReportTemplate::parse(BuiltinTemplates::mainPrint(columns).text);
        const ReportRenderer renderer(*report, sections);
        const qint64 laidOut = timer.elapsed();
        const QString path = folder + QStringLiteral("/bench_TISK%1R.pdf").arg(columns);
        QString error;
        if (!renderer.writePdf(path, QStringLiteral("bench"), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const qint64 total = timer.elapsed();
        std::printf("TISK%dR 99 karts x 2000 laps: %d pages, %.1f MB; data %lld ms, layout %lld ms, PDF %lld ms, total "
                    "%lld ms (CPU %.0f ms)\n",
            columns, renderer.pageCount(), QFileInfo(path).size() / 1e6, built, laidOut - built, total - laidOut, total,
            cpuMs() - cpuStart);
    }

    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuMs();
    const ReportSection list = ResultList::build(race, ResultList::Ranking::LapsAndTime);
    const ReportRenderer renderer(*ReportTemplate::parse(BuiltinTemplates::resultList(true).text), { list });
    QString error;
    if (!renderer.writePdf(folder + QStringLiteral("/bench_VYSL2.pdf"), QStringLiteral("bench"), &error))
        return 1;
    std::printf("VYSL2 99 karts x 2000 laps: %d pages, %lld ms (CPU %.0f ms)\n", renderer.pageCount(), timer.elapsed(),
        cpuMs() - cpuStart);
    return 0;
}
