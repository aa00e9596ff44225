/*
 * Builds the backup archive in stages that ZipBackup's own members drive. begin lists and sorts
 * the files and opens the temporary zip. Each step spends at most kStepBytes: it streams the
 * current file into its entry, closes the archive and reopens it for reading, or reads entries
 * back. finish syncs the file and renames it. An open m_entry means a file is being packed, a
 * non-null m_reader means the read-back phase, and m_check means one entry is being read. Every
 * error goes through fail, whose abort drops all handles and deletes the temporary file.
 */
#include "common/zipbackup.h"

#include "common/atomicfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Opens read-only only to get a handle for AtomicFile::syncToDisk; false when either the open or
// the sync fails.
bool syncFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && AtomicFile::syncToDisk(file.handle());
}

// Puts `from` in the place of `to` in one step: `to` is either the old file or the new one.
bool replaceFile(const QString &from, const QString &to, QString *reason)
{
#ifdef Q_OS_WIN
    // MOVEFILE_REPLACE_EXISTING lets the move overwrite the old archive; MOVEFILE_WRITE_THROUGH
    // makes the call return only once the move is flushed.
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
            reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    *reason = QStringLiteral("chyba systému %1").arg(GetLastError());
    return false;
#else
    // Once rename has succeeded the result is true, whether or not the folder could be opened and
    // synced.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        // The rename itself reaches the disk with the folder.
        const int dir = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return true;
    }
    *reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#endif
}

} // namespace

// cleanPath drops a trailing slash, so begin's fileName() gives the folder's own name: "/x/data2/"
// becomes "/x/data2", and that yields "data2".
ZipBackup::ZipBackup(const QString &sourceFolder, const QString &backupFolder)
    : m_source(QDir::cleanPath(sourceFolder))
    , m_folder(QDir::cleanPath(backupFolder))
{
}

ZipBackup::~ZipBackup()
{
    // A backup left unfinished removes its temporary archive.
    if (m_active)
        abort();
}

QString ZipBackup::archivePath() const
{
    return m_folder + QLatin1Char('/') + archiveName();
}

QString ZipBackup::temporaryPath() const
{
    return m_folder + QLatin1Char('/') + temporaryName();
}

// error may be null; the reason is then dropped, but the abandonment still happens.
bool ZipBackup::fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    abort();
    return false;
}

bool ZipBackup::begin(QString *error)
{
    // Resetting every counter lets one ZipBackup be begun again after a finish or abort.
    m_files.clear();
    m_totalBytes = m_doneBytes = 0;
    m_next = m_checkNext = 0;
    m_verified = false;
    const QFileInfo source(m_source);
    // These early returns come before m_active is set, so no abort runs and nothing is removed.
    if (!source.isDir()) {
        if (error)
            *error = QStringLiteral("Složka databáze %1 neexistuje.").arg(QDir::toNativeSeparators(m_source));
        return false;
    }
    const QString top = source.fileName();
    const QDir base(m_source);
    QDirIterator it(m_source, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        Source s;
        s.path = info.absoluteFilePath();
        // For example, the source /x/data2 and the file /x/data2/sub/a.db give the entry
        // "data2/sub/a.db".
        s.entry = top + QLatin1Char('/') + base.relativeFilePath(s.path);
        s.size = info.size();
        m_totalBytes += s.size;
        m_files.append(s);
    }
    // Packing and read-back both walk this one sorted list, by m_next and m_checkNext.
    std::sort(m_files.begin(), m_files.end(), [](const Source &a, const Source &b) { return a.entry < b.entry; });
    if (m_files.isEmpty()) {
        // An empty folder would replace a good backup with nothing.
        if (error)
            *error
                = QStringLiteral("Ve složce databáze %1 nejsou žádné soubory.").arg(QDir::toNativeSeparators(m_source));
        return false;
    }

    if (!QDir().mkpath(m_folder)) {
        if (error)
            *error = QStringLiteral("Složku %1 nelze vytvořit.").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    QFile::remove(temporaryPath()); // left over by a backup that was cut off
    // Set before the open so that a failed open goes through fail, which clears it and removes the
    // file.
    m_active = true;
    m_zip = std::make_unique<QuaZip>(temporaryPath());
    if (!m_zip->open(QuaZip::mdCreate))
        return fail(error,
            QStringLiteral("Soubor %1 nelze vytvořit (chyba %2).")
                .arg(QDir::toNativeSeparators(temporaryPath()))
                .arg(m_zip->getZipError()));
    return true;
}

bool ZipBackup::openNextFile(QString *error)
{
    // m_next advances at once, so closeCurrentFile finds this source at m_next - 1; step calls
    // this only while m_next is below the file count.
    const Source &s = m_files.at(m_next++);
    m_input = std::make_unique<QFile>(s.path);
    if (!m_input->open(QIODevice::ReadOnly))
        return fail(error,
            QStringLiteral("Soubor %1 nelze číst: %2").arg(QDir::toNativeSeparators(s.path), m_input->errorString()));
    m_entry = std::make_unique<QuaZipFile>(m_zip.get());
    if (!m_entry->open(QIODevice::WriteOnly, QuaZipNewInfo(s.entry, s.path)))
        return fail(error, QStringLiteral("Do archivu nelze zapisovat (chyba %1).").arg(m_entry->getZipError()));
    m_entryBytes = 0;
    return true;
}

bool ZipBackup::closeCurrentFile(QString *error)
{
    const Source &s = m_files.at(m_next - 1);
    m_entry->close();
    const int zipError = m_entry->getZipError();
    m_entry.reset();
    m_input.reset();
    if (zipError != ZIP_OK)
        return fail(error, QStringLiteral("Do archivu nelze zapisovat (chyba %1).").arg(zipError));
    // The byte count copied must equal the size listed in begin; a file that grew or shrank in
    // between abandons the backup.
    if (m_entryBytes != s.size)
        return fail(
            error, QStringLiteral("Soubor %1 se během zálohování změnil.").arg(QDir::toNativeSeparators(s.path)));
    return true;
}

bool ZipBackup::closeArchive(QString *error)
{
    // After this, a non-null m_reader switches step into the read-back phase.
    m_zip->close();
    const int zipError = m_zip->getZipError();
    m_zip.reset();
    if (zipError != ZIP_OK)
        return fail(error, QStringLiteral("Archiv nelze dokončit (chyba %1).").arg(zipError));
    // Read back what is on the disk, not what was meant to be written.
    m_reader = std::make_unique<QuaZip>(temporaryPath());
    if (!m_reader->open(QuaZip::mdUnzip))
        return fail(error, QStringLiteral("Nový archiv nelze otevřít (chyba %1).").arg(m_reader->getZipError()));
    // The entry count must match the number of files listed.
    if (m_reader->getEntriesCount() != int(m_files.size()))
        return fail(error, QStringLiteral("Nový archiv je neúplný."));
    return true;
}

bool ZipBackup::checkNextEntry(qint64 &budget, QByteArray &buffer, QString *error)
{
    // With no entry open, either all entries are checked, so the reader closes and m_verified
    // makes done() true, or the next entry is opened by name.
    if (!m_check) {
        if (m_checkNext >= int(m_files.size())) {
            m_reader->close();
            m_reader.reset();
            m_verified = true;
            return true;
        }
        const Source &s = m_files.at(m_checkNext);
        if (!m_reader->setCurrentFile(s.entry))
            return fail(error, QStringLiteral("V novém archivu chybí %1.").arg(s.entry));
        m_check = std::make_unique<QuaZipFile>(m_reader.get());
        if (!m_check->open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("V novém archivu nelze číst %1.").arg(s.entry));
        m_checkBytes = 0;
    }
    const Source &s = m_files.at(m_checkNext);
    // Reads min(budget, 256 KiB): a fresh budget of 1 MiB reads 256 KiB, and a budget of 100 reads
    // 100 bytes.
    buffer.resize(qMin<qint64>(budget, 256 * 1024));
    const qint64 n = m_check->read(buffer.data(), buffer.size());
    if (n > 0) {
        m_checkBytes += n;
        m_doneBytes += n;
        budget -= n;
        return true;
    }
    m_check->close(); // checks the CRC of what was read
    // An entry passes only on a clean end (n == 0, so a read error fails), no error from the close
    // and exactly the listed size.
    const bool whole = n == 0 && m_check->getZipError() == UNZ_OK && m_checkBytes == s.size;
    m_check.reset();
    if (!whole)
        return fail(error, QStringLiteral("V novém archivu je poškozený soubor %1.").arg(s.entry));
    ++m_checkNext;
    return true;
}

bool ZipBackup::step(QString *error)
{
    // Returns false without setting error when no backup is under way.
    if (!m_active)
        return false;
    // Opening and closing entries cost no budget, so one step can get through many empty files.
    qint64 budget = kStepBytes;
    QByteArray buffer;
    while (budget > 0 && !done()) {
        if (m_reader) {
            if (!checkNextEntry(budget, buffer, error))
                return false;
            continue;
        }
        if (!m_entry && m_next >= int(m_files.size())) {
            if (!closeArchive(error))
                return false;
            continue;
        }
        // A new file is opened only when no entry is open and files remain.
        if (!m_entry && !openNextFile(error))
            return false;
        buffer.resize(qMin<qint64>(budget, 256 * 1024));
        const qint64 n = m_input->read(buffer.data(), buffer.size());
        if (n < 0)
            return fail(error,
                QStringLiteral("Soubor %1 nelze číst: %2")
                    .arg(QDir::toNativeSeparators(m_input->fileName()), m_input->errorString()));
        if (n == 0) {
            if (!closeCurrentFile(error))
                return false;
            continue;
        }
        // A short write or a zip error abandons the backup.
        if (m_entry->write(buffer.constData(), n) != n || m_entry->getZipError() != ZIP_OK)
            return fail(error, QStringLiteral("Do archivu nelze zapisovat (chyba %1).").arg(m_entry->getZipError()));
        m_entryBytes += n;
        m_doneBytes += n;
        budget -= n;
    }
    return true;
}

bool ZipBackup::done() const
{
    // After finish or abort clears m_active, done() is false again.
    return m_active && m_verified;
}

int ZipBackup::percent() const
{
    // Packing is the first half, reading back the second.
    if (m_totalBytes <= 0)
        return done() ? 100 : 0;
    // Each byte counts twice, once packed and once read back. With 10 MB in total and 15 MB done,
    // that is 15 * 100 / 20 = 75.
    return int(qMin<qint64>(100, m_doneBytes * 100 / (2 * m_totalBytes)));
}

bool ZipBackup::finish(QString *error)
{
    if (!done())
        return fail(error, QStringLiteral("Zálohování nebylo dokončeno."));
    // Synced before the rename so that the renamed file's contents are already on the disk.
    if (!syncFile(temporaryPath()))
        return fail(error, QStringLiteral("Nový archiv nelze uložit na disk."));
    QString reason;
    if (!replaceFile(temporaryPath(), archivePath(), &reason))
        return fail(error,
            QStringLiteral("Nový archiv nelze přejmenovat na %1: %2")
                .arg(QDir::toNativeSeparators(archivePath()), reason));
    // Cleared only after the rename, so the destructor no longer aborts, and the temporary path
    // has gone.
    m_active = false;
    return true;
}

void ZipBackup::abort()
{
    // Read-side files go before their reader and the entry before m_zip, since each QuaZipFile
    // works on its QuaZip.
    m_check.reset();
    m_reader.reset();
    m_entry.reset();
    m_input.reset();
    if (m_zip) {
        if (m_zip->isOpen())
            m_zip->close();
        m_zip.reset();
    }
    m_active = false;
    QFile::remove(temporaryPath());
}

bool ZipBackup::run(QString *error)
{
    // A failing step has already abandoned the backup through fail.
    if (!begin(error))
        return false;
    while (!done())
        if (!step(error))
            return false;
    return finish(error);
}
