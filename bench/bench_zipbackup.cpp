// The zip backup of a database folder: a 64 MiB database with its log and a few month tables,
// packed, read back and put in place. Prints the time of the whole backup, the longest single
// step (what the event loop waits for at most) and the time of one unlock check of the section
// lock (the PBKDF2 cost an operator waits for).
#include "common/zipbackup.h"
#include "security/sectionlock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    const QString data = root.filePath("data2");
    QDir().mkpath(data);
    auto write = [&](const QString &name, qint64 size) {
        QFile f(data + '/' + name);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        quint32 seed = 12345;
        for (qint64 done = 0; done < size; done += block.size()) {
            // Half text-like (compresses), half noise.
            for (int i = 0; i < block.size(); ++i) {
                seed = seed * 1664525u + 1013904223u;
                block[i] = (i & 0x800) ? char(seed >> 24) : char('a' + (i % 26));
            }
            f.write(block.constData(), qMin<qint64>(block.size(), size - done));
        }
    };
    write("lapora.sqlite", 64 << 20);
    write("lapora.sqlite-wal", 4 << 20);
    for (int m = 1; m <= 12; ++m)
        write(QStringLiteral("mesic%1.db").arg(m), 256 << 10);

    ZipBackup backup(data, root.filePath("ZALOHY"));
    QElapsedTimer total;
    total.start();
    backup.begin();
    qint64 longestStep = 0;
    int steps = 0;
    while (!backup.done()) {
        QElapsedTimer step;
        step.start();
        if (!backup.step())
            return 1;
        longestStep = qMax(longestStep, step.elapsed());
        ++steps;
    }
    QElapsedTimer finish;
    finish.start();
    if (!backup.finish())
        return 1;
    const qint64 finishMs = finish.elapsed();
    std::printf("zip backup of 71 MiB in %d files: %lld ms in all, %d steps, longest step %lld ms, "
                "sync+rename %lld ms, archive %lld bytes\n",
        backup.fileCount(), total.elapsed(), steps, longestStep, finishMs, QFileInfo(backup.archivePath()).size());

    SectionLock lock;
    lock.setProtection(true);
    lock.setPassword(QStringLiteral("heslo"));
    lock.lock();
    QElapsedTimer check;
    check.start();
    lock.unlock(QStringLiteral("spatne"), 0);
    std::printf("section lock: one password check (PBKDF2-SHA256, %d iterations) %lld ms\n", SectionLock::kIterations,
        check.elapsed());
    return 0;
}
