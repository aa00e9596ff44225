// lapora-replay: runs passing journals (denik/YYYY-MM-DD.lpj) through the program's race engine
// and prints each race's laps; with --compare, compares every replayed race with the race the
// data root stored and exits 1 when any differs.

#include "journal/journalreplay.h"
#include "lapora_version.h"
#include "store/racearchive.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

// Reads every journal given on the command line into one record list, replays it once through
// JournalReplay::run, and then either prints each race's laps or checks each replayed race against
// the RaceArchive found under the data root. Exit code 2 covers every error that stops the run: no
// journal given, an unreadable or non-journal file, a failed replay, or an archive that cannot be
// opened. Only --compare can return 1.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lapora-replay"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LAPORA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Runs Lapora passing journals through the race engine again and prints each race's laps.\n"
                       "With --compare DATA_ROOT, compares every replayed race with the race stored in that data root: "
                       "exit 0 when all are equal, 1 with the differences listed, 2 on an error."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption compare(QStringLiteral("compare"),
        QStringLiteral("Compare with the races stored in the data root DATA_ROOT."), QStringLiteral("DATA_ROOT"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("With --compare, print only differences."));
    parser.addOption(compare);
    parser.addOption(quiet);
    parser.addPositionalArgument(QStringLiteral("JOURNAL"),
        QStringLiteral("Journal files, in the order of their days."), QStringLiteral("JOURNAL..."));
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        err << "lapora-replay: no journal given (see --help)\n";
        return 2;
    }

    // Records from all files are appended in argument order and never sorted, so the replay sees
    // the days in the order they were given.
    QList<JournalRecord> records;
    for (const QString &path : files) {
        const JournalFormat::ReadResult read = JournalFormat::readFile(path);
        // Either a read error or a bad header stops the run before anything is replayed; a bad
        // header alone gets the generic message.
        if (!read.error.isEmpty() || read.badHeader) {
            err << "lapora-replay: " << path << ": "
                << (read.error.isEmpty() ? QStringLiteral("not a passing journal") : read.error) << '\n';
            return 2;
        }
        // A torn tail is only reported, and the whole records before it are still used; for
        // example, fileBytes 1000 and wholeBytes 964 report 36 bytes.
        if (read.torn())
            err << "lapora-replay: " << path << ": the last " << (read.fileBytes - read.wholeBytes)
                << " bytes are a torn record, left out\n";
        records += read.records;
    }

    // The timer starts after every file has been read, so the reported milliseconds cover the
    // replay and printing only.
    QElapsedTimer timer;
    timer.start();
    const JournalReplay::Outcome outcome = JournalReplay::run(records);
    if (!outcome.ok()) {
        err << "lapora-replay: " << outcome.error << '\n';
        return 2;
    }
    // Notes and problems go to stderr and never change the exit code.
    for (const QString &note : outcome.notes + outcome.problems)
        err << note << '\n';

    if (!parser.isSet(compare)) {
        for (const JournalReplay::Race &race : outcome.races)
            out << JournalReplay::lapsText(race);
        err << "replayed " << records.size() << " records, " << outcome.races.size() << " races in " << timer.elapsed()
            << " ms\n";
        return 0;
    }

    const QString root = parser.value(compare);
    // The archive is the file "data2" inside DATA_ROOT; for example, /srv/lapora becomes
    // /srv/lapora/data2.
    RaceArchive archive(QDir(root).filePath(QStringLiteral("data2")));
    QString why;
    // A missing file fails before open is called, so `why` stays empty and the message has no ":
    // reason" suffix.
    if (!QFileInfo::exists(archive.filePath()) || !archive.open(&why)) {
        err << "lapora-replay: the archive " << archive.filePath() << " cannot be opened"
            << (why.isEmpty() ? QString() : QStringLiteral(": ") + why) << '\n';
        return 2;
    }
    int differing = 0, compared = 0;
    for (const JournalReplay::Race &race : outcome.races) {
        // A race with no stored counterpart is printed as laps instead of compared, and is counted
        // neither as compared nor as differing.
        if (!race.stored) {
            out << JournalReplay::lapsText(race);
            continue;
        }
        ++compared;
        const QStringList differences = JournalReplay::compare(race, archive);
        if (differences.isEmpty()) {
            if (!parser.isSet(quiet))
                out << "Závod " << race.raceId << " (č. " << race.raceNumber << "): shodný s archivem\n";
            continue;
        }
        ++differing;
        for (const QString &line : differences)
            out << line << '\n';
    }
    // The summary is printed even with --quiet.
    out << compared << " závodů porovnáno, " << differing << " se liší\n";
    return differing ? 1 : 0;
}
