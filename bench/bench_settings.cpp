// Loading and saving a settings file of 20 000 keys (a careless or damaged file), and a normal
// one. Prints the median of nine runs of each.
#include "common/inifile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Runs the work nine times and returns the middle wall time in milliseconds, which is element 4
// after sorting. One slow run, such as the first run of a cold file, therefore does not move the
// figure.
double medianMs(const std::function<void()> &work)
{
    std::vector<double> runs;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        runs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// Builds the file text as sections named SectionN, each holding keys key0 to keyK-1 whose values
// are seven times the key's index, with CRLF line ends. For example, file(1, 2) gives
// "[Section0]", "key0=0" and "key1=7".
QByteArray file(int sections, int keysPerSection)
{
    QByteArray bytes;
    for (int s = 0; s < sections; ++s) {
        bytes += "[Section" + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < keysPerSection; ++k)
            bytes += "key" + QByteArray::number(k) + "=" + QByteArray::number(k * 7) + "\r\n";
    }
    return bytes;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const struct {
        const char *name;
        int sections;
        int keys;
    } cases[] = { { "20 000 keys in one section", 1, 20000 }, { "20 000 keys in 200 sections", 200, 100 },
        { "a normal lapora.ini (120 keys)", 4, 30 } };
    // Every case writes to the same path, and WriteOnly truncates it, so no keys from the previous
    // case are left behind.
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("bench.ini"));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(file(c.sections, c.keys));
        out.close();
        // A new IniFile is made on each of the nine runs, so every run pays the full load. Every
        // case has at least 30 keys in Section0, so the key5 lookup always hits an existing key.
        const double load = medianMs([&] {
            IniFile ini(path);
            ini.load();
            (void)ini.readInt(QStringLiteral("Section0"), QStringLiteral("key5"), 0);
        });
        // Saving is timed on a single loaded object that is written nine times to the same path.
        IniFile loaded(path);
        loaded.load();
        const double save = medianMs([&] { loaded.save(); });
        std::printf("%-32s load %8.2f ms, save %8.2f ms\n", c.name, load, save);
    }
    return 0;
}
