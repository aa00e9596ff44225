/*
 * Tests ZipBackup, which packs a database folder into ZALOHY/DATA.ZIP, either step by step through
 * begin(), step() until done(), then finish(), or in one call with run(). Each case builds files
 * under a QTemporaryDir and runs a backup. It then reads the archive back through QuaZip, so every
 * entry's bytes and CRC are checked. The cases check that entry names carry the database folder's
 * name as a prefix and that a new archive replaces the old one. They also check that an empty
 * folder, a damaged temporary archive, a full or read-only disk, or a missing folder each leave
 * the previous DATA.ZIP byte for byte, with no other file beside it.
 */
#include "common/zipbackup.h"
#include "support/smallfilesystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <map>

namespace {

using Contents = std::map<QString, QByteArray>;

void writeFile(const QString &path, const QByteArray &bytes)
{
    // The folders come first because names such as "stará data/data0703.db" lie in subfolders, and
    // QFile::open does not create them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // QVERIFY and QCOMPARE in a void helper return only from the helper. QTest still records the
    // failure, but the calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, so a comparison with an earlier `before`
    // fails instead of stopping the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every entry of an archive with its bytes, read through the zip library (the CRC is checked).
Contents unzip(const QString &path, bool *ok)
{
    Contents out;
    *ok = false;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return out;
    // goToFirstFile() is false for an archive without entries, so the loop is skipped and *ok then
    // depends only on the archive's error state.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly))
            return out;
        out[entry.getActualFileName()] = entry.readAll();
        entry.close();
        // The error is read after close() because QuaZipFile compares the entry's CRC when it
        // closes, so damaged bytes show up only here.
        if (entry.getZipError() != UNZ_OK)
            return out;
    }
    *ok = zip.getZipError() == UNZ_OK;
    return out;
}

// Bytes that do not compress, so a small disk fills up.
QByteArray noise(int size, quint32 seed)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        // The seed wraps modulo 2^32 as a quint32, and only its top byte is kept. For seed 1 the
        // first step gives 1015568748, and its top byte is 60, so b[0] is 60.
        seed = seed * 1664525u + 1013904223u;
        b[i] = char(seed >> 24);
    }
    return b;
}

} // namespace

// Each private slot is one QTest case, and a slot ending in _data supplies the rows for the case
// of the same name.
class ZipBackupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void archiveHoldsEveryFile();
    void newArchiveReplacesTheOld();
    void emptyDatabaseFolder();
    void damagedNewArchiveIsNotUsed();
    void failureKeepsThePreviousArchive_data();
    void failureKeepsThePreviousArchive();
};

void ZipBackupTest::archiveHoldsEveryFile()
{
    QTemporaryDir root;
    const QString data = root.filePath("data2");
    Contents expected;
    // The set covers a file longer than three kStepBytes, an empty file, non-ASCII names, a file
    // in a subfolder and a hidden dot file.
    const std::pair<QString, QByteArray> files[] = {
        { "lapora.sqlite", noise(3 * int(ZipBackup::kStepBytes) + 17, 1) }, // several steps
        { "lapora.sqlite-wal", QByteArray(5000, 'w') },
        { "prázdný.txt", QByteArray() },
        { "stará data/data0703.db", QByteArray("Jízda č. 1").repeated(100) },
        { ".skrytý", QByteArray("x") },
    };
    for (const auto &[name, bytes] : files) {
        writeFile(data + '/' + name, bytes);
        // Entries are expected under "data2/", the database folder's own name, so the archive
        // names are relative to the folder's parent.
        expected[QStringLiteral("data2/") + name] = bytes;
    }

    ZipBackup backup(data, root.filePath("ZALOHY"));
    QString error;
    QVERIFY(backup.begin(&error));
    // All five files count: the empty one, the hidden one and the one in the subfolder.
    QCOMPARE(backup.fileCount(), 5);
    int steps = 0;
    int lastPercent = 0;
    while (!backup.done()) {
        QVERIFY2(backup.step(&error), qPrintable(error));
        QVERIFY(backup.percent() >= lastPercent);
        lastPercent = backup.percent();
        ++steps;
    }
    // The first file alone is three kStepBytes plus 17 bytes, so this count shows the packing was
    // spread over several step() calls.
    QVERIFY(steps >= 4);
    QCOMPARE(backup.percent(), 100);
    QVERIFY2(backup.finish(&error), qPrintable(error));

    bool ok = false;
    const Contents got = unzip(root.filePath("ZALOHY/DATA.ZIP"), &ok);
    QVERIFY(ok);
    QCOMPARE(got.size(), expected.size());
    for (const auto &[name, bytes] : expected) {
        QVERIFY2(got.count(name), qPrintable(name));
        QCOMPARE(got.at(name), bytes);
    }
    // QDir::Hidden is included so that a hidden leftover beside the archive would also fail the
    // check.
    QCOMPARE(QDir(root.filePath("ZALOHY")).entryList(QDir::Files | QDir::Hidden), QStringList { "DATA.ZIP" });
}

void ZipBackupTest::newArchiveReplacesTheOld()
{
    QTemporaryDir root;
    const QString data = root.filePath("data2");
    writeFile(data + "/a.db", "první");
    QVERIFY(ZipBackup(data, root.filePath("ZALOHY")).run());
    writeFile(data + "/a.db", "druhá verze");
    writeFile(data + "/b.db", "nový");
    // A temporary archive left by a backup that was cut off does not disturb the next one.
    writeFile(root.filePath("ZALOHY/DATA_.ZIP"), "zbytek");
    // The second run must succeed even though the leftover DATA_.ZIP is already in the folder.
    QVERIFY(ZipBackup(data, root.filePath("ZALOHY")).run());
    bool ok = false;
    const Contents got = unzip(root.filePath("ZALOHY/DATA.ZIP"), &ok);
    QVERIFY(ok);
    // Comparing the whole map shows both the new bytes of a.db and the new file b.db, with nothing
    // else left over.
    QCOMPARE(got, (Contents { { "data2/a.db", "druhá verze" }, { "data2/b.db", "nový" } }));
    // The leftover temporary file must be gone after the run.
    QCOMPARE(QDir(root.filePath("ZALOHY")).entryList(QDir::Files), QStringList { "DATA.ZIP" });
}

// A database folder without files never replaces an archive that holds something.
void ZipBackupTest::emptyDatabaseFolder()
{
    QTemporaryDir root;
    const QString data = root.filePath("data2");
    writeFile(data + "/a.db", "data");
    QVERIFY(ZipBackup(data, root.filePath("ZALOHY")).run());
    const QByteArray before = readFile(root.filePath("ZALOHY/DATA.ZIP"));
    QVERIFY(QFile::remove(data + "/a.db"));
    // A folder holding only an empty subfolder still counts as having no files.
    QVERIFY(QDir().mkpath(data + "/prázdná"));
    QString error;
    QVERIFY(!ZipBackup(data, root.filePath("ZALOHY")).run(&error));
    QVERIFY(error.contains("nejsou žádné soubory"));
    QCOMPARE(readFile(root.filePath("ZALOHY/DATA.ZIP")), before);
    QCOMPARE(QDir(root.filePath("ZALOHY")).entryList(QDir::Files), QStringList { "DATA.ZIP" });
}

// The new archive is read back before it replaces the old one: bytes that changed on the disk
// after packing are caught, and the old archive stays.
void ZipBackupTest::damagedNewArchiveIsNotUsed()
{
    QTemporaryDir root;
    const QString data = root.filePath("data2");
    writeFile(data + "/a.db", "první");
    QVERIFY(ZipBackup(data, root.filePath("ZALOHY")).run());
    const QByteArray before = readFile(root.filePath("ZALOHY/DATA.ZIP"));
    // 3 << 20 is 3145728 bytes of noise that barely compresses, so the temporary archive is larger
    // than the 1 MiB seeked back from its end below.
    writeFile(data + "/z.db", noise(3 << 20, 3));

    ZipBackup backup(data, root.filePath("ZALOHY"));
    QString error;
    QVERIFY(backup.begin(&error));
    while (backup.percent() < 55) // packed, and reading back has begun
        QVERIFY2(backup.step(&error), qPrintable(error));
    {
        // 4096 zero bytes are written 1 MiB before the end of the temporary archive. That spot
        // lies inside the packed data of z.db, since a.db is a few bytes long. The read-back then
        // meets a wrong CRC.
        QFile temp(backup.temporaryPath());
        QVERIFY(temp.open(QIODevice::ReadWrite));
        QVERIFY(temp.seek(temp.size() - (1 << 20)));
        QVERIFY(temp.write(QByteArray(4096, '\0')) == 4096);
    }
    bool failed = false;
    // The loop stops at the first failed step, and the test requires that one happens before
    // done().
    while (!backup.done() && !failed)
        failed = !backup.step(&error);
    QVERIFY(failed);
    QVERIFY2(error.contains("poškozený"), qPrintable(error));
    // finish() after a failed step must refuse, so DATA.ZIP is not touched.
    QVERIFY(!backup.finish());
    QCOMPARE(readFile(root.filePath("ZALOHY/DATA.ZIP")), before);
    QCOMPARE(QDir(root.filePath("ZALOHY")).entryList(QDir::Files), QStringList { "DATA.ZIP" });
}

// The rows give the three ways the second backup is made to fail.
void ZipBackupTest::failureKeepsThePreviousArchive_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("disk full") << "full";
    QTest::newRow("read-only disk") << "readonly";
    QTest::newRow("database folder missing") << "nodata";
}

// The backup folder lies on a small disk that already holds an archive; the new backup fails
// part way: the old archive is still there byte for byte and no half-written file is left.
void ZipBackupTest::failureKeepsThePreviousArchive()
{
    QFETCH(QString, fault);
    SmallFileSystem disk(256);
    // The case is skipped, with the disk's own reason, where the small file system cannot be set
    // up.
    if (!disk.available())
        QSKIP(qPrintable(disk.why()));
    QTemporaryDir root;
    const QString data = root.filePath("data2");
    // 40 KiB of noise, small enough for the first backup to fit on the small disk.
    writeFile(data + "/lapora.sqlite", noise(40 * 1024, 7));
    const QString folder = disk.filePath("ZALOHY");
    ZipBackup first(data, folder);
    QString error;
    QVERIFY2(first.run(&error), qPrintable(error));
    const QByteArray before = readFile(folder + "/DATA.ZIP");
    QVERIFY(!before.isEmpty());

    if (fault == "full") {
        writeFile(data + "/lapora.sqlite", noise(400 * 1024, 8)); // more than the disk holds
    } else if (fault == "readonly") {
        writeFile(data + "/novy.db", "x");
        // A new file is added first, so the data has changed but nothing can be written to the
        // backup folder.
        QVERIFY2(disk.remountReadOnly(true), qPrintable(disk.why()));
    } else {
        QVERIFY(QDir(data).removeRecursively());
    }
    ZipBackup second(data, folder);
    error.clear();
    QVERIFY(!second.run(&error));
    QVERIFY(!error.isEmpty());
    // The disk is made writable again before the checks, so a failing check below does not leave
    // it read-only.
    if (fault == "readonly")
        QVERIFY(disk.remountReadOnly(false));
    QCOMPARE(readFile(folder + "/DATA.ZIP"), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { "DATA.ZIP" });
}

// Generates main() running all slots with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(ZipBackupTest)
#include "tst_zipbackup.moc"
