#pragma once

#include <QList>
#include <QString>

#include <memory>

class QFile;
class QuaZip;
class QuaZipFile;

// The zip backup of the database folder: every file of the folder and its subfolders goes into
// backupFolder/DATA.ZIP, under the folder's own name ("data2/lapora.sqlite"). The archive is
// written as DATA_.ZIP beside it, closed, read back whole (every entry with its checksum and
// size), synced to the disk and only then renamed over DATA.ZIP. Whatever fails on the way, the
// previous DATA.ZIP stays as it was and the half-written file is removed.
//
// The work, reading back included, is split into steps of a bounded size so that a window can
// drive it from the event loop and show the progress: begin(), step() until done(), finish().
// run() does it all at once.
class ZipBackup
{
public:
    static QString archiveName() { return QStringLiteral("DATA.ZIP"); }
    static QString temporaryName() { return QStringLiteral("DATA_.ZIP"); }
    static constexpr qint64 kStepBytes = 1 << 20;

    ZipBackup(const QString &sourceFolder, const QString &backupFolder);
    ~ZipBackup();

    // Lists the files, creates the backup folder when missing and opens the new archive.
    bool begin(QString *error = nullptr);
    // Packs, or reads back, up to kStepBytes. False on an error (the backup is then abandoned).
    bool step(QString *error = nullptr);
    // Packed and read back whole.
    bool done() const;
    // 0..100: packing is the first half, reading back the second.
    int percent() const;
    // Syncs the new archive to the disk and puts it in place of the old one.
    bool finish(QString *error = nullptr);
    // Gives up: the new archive is removed, the old one stays.
    void abort();

    bool run(QString *error = nullptr);

    QString archivePath() const;
    QString temporaryPath() const;
    int fileCount() const { return int(m_files.size()); }

private:
    struct Source {
        QString path;
        QString entry;
        qint64 size = 0;
    };
    bool fail(QString *error, const QString &reason);
    bool openNextFile(QString *error);
    bool closeCurrentFile(QString *error);
    bool closeArchive(QString *error);
    bool checkNextEntry(qint64 &budget, QByteArray &buffer, QString *error);

    QString m_source;
    QString m_folder;
    QList<Source> m_files;
    qint64 m_totalBytes = 0;
    qint64 m_doneBytes = 0;
    int m_next = 0; // index of the file to pack next
    int m_checkNext = 0; // index of the entry to read back next
    bool m_active = false;
    bool m_verified = false;
    std::unique_ptr<QuaZip> m_zip;
    std::unique_ptr<QuaZipFile> m_entry;
    std::unique_ptr<QFile> m_input;
    qint64 m_entryBytes = 0;
    std::unique_ptr<QuaZip> m_reader;
    std::unique_ptr<QuaZipFile> m_check;
    qint64 m_checkBytes = 0;
};
