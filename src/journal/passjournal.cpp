#include "journal/passjournal.h"

#include "common/clock.h"
#include "common/errorlog.h"
#include "journal/settingssnapshot.h"
#include "race/racestate.h"

#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcJournal, "lapora.journal")

namespace {

// Records that could not be written are kept up to this size; beyond it the oldest are dropped
// (told in the error log), so a disk that stays full cannot eat the memory.
constexpr qsizetype kMaxPending = 32 * 1024 * 1024;
// The file grows by this much of zeros at a time: a busy day is some 700 kB.
constexpr qint64 kRoomAhead = 256 * 1024;

bool syncFile(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fdatasync(file.handle()) == 0;
#endif
}

} // namespace

PassJournal::PassJournal(
    const QString &folder, const TrackSettings &track, const ProgramSettings &program, const HardwareConfig &hardware)
    : m_folder(folder)
    , m_track(track)
    , m_program(program)
    , m_hardware(hardware)
{
}

PassJournal::~PassJournal()
{
    close();
}

bool PassJournal::open()
{
    if (!QDir().mkpath(m_folder)) {
        failed(QStringLiteral("nelze vytvořit složku ") + QDir::toNativeSeparators(m_folder));
        return false;
    }
    // Only the newest file can end in a torn record: the program writes one file at a time.
    const QStringList files
        = QDir(m_folder).entryList({ QStringLiteral("*.lpj") }, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString &name : files) {
        if (JournalFormat::dayOfFileName(name) < 0)
            continue;
        QString why;
        const qint64 cut = cutTornTail(QDir(m_folder).filePath(name), &why);
        if (cut > 0)
            qCWarning(lcJournal).noquote() << "journal" << name << "ended in a torn record:" << cut << "bytes cut";
        else if (cut < 0)
            qCWarning(lcJournal).noquote() << "journal" << name << "not checked:" << why;
        break;
    }
    const lapora::DateTimeMs now = Clock::now();
    if (!openDay(lapora::dateOnly(now)))
        return false;
    JournalRecord opened;
    opened.type = JournalRecord::Type::Opened;
    opened.time = now;
    opened.version = m_version;
    note(opened);
    noteSettingsIfChanged(true);
    return flush();
}

void PassJournal::close()
{
    if (!m_file.isOpen())
        return;
    flush();
    // A closed file ends with its last record: the room made ahead goes.
    if (m_allocated > m_wholeBytes && m_file.resize(m_wholeBytes))
        syncFile(m_file);
    m_file.close();
}

bool PassJournal::openDay(lapora::DateTimeMs day)
{
    close();
    m_day = day;
    m_file.setFileName(QDir(m_folder).filePath(JournalFormat::fileNameOf(day)));
    // Unbuffered: a write that fails leaves nothing in a buffer to reach the file later.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        failed(m_file.errorString());
        return false;
    }
    // The file goes on behind its last whole record: a torn record or the room made ahead by a
    // run that was killed is cut off.
    const JournalFormat::ReadResult read = JournalFormat::read(m_file.readAll());
    if (read.badHeader && read.fileBytes > 0) {
        // Not a journal this program can read (damaged, or of a newer program): kept aside,
        // never overwritten; the day goes on in a new file.
        const QString aside
            = m_file.fileName() + QStringLiteral(".poskozeny-") + QString::number(QDateTime::currentMSecsSinceEpoch());
        m_file.close();
        if (!QFile::rename(m_file.fileName(), aside)) {
            failed(QStringLiteral("deník ") + QDir::toNativeSeparators(m_file.fileName())
                + QStringLiteral(" nelze přečíst ani odložit"));
            return false;
        }
        qCWarning(lcJournal).noquote() << "journal" << m_file.fileName() << "is not readable; kept as" << aside;
        if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
            failed(m_file.errorString());
            return false;
        }
    } else if (read.wholeBytes < m_file.size()) {
        if (!m_file.resize(read.wholeBytes) || !syncFile(m_file)) {
            failed(m_file.errorString());
            m_file.close();
            return false;
        }
    }
    m_wholeBytes = m_file.size();
    if (m_wholeBytes < JournalFormat::fileHeader().size()) {
        // A new file, or one whose header a kill tore.
        if (!m_file.resize(0) || !m_file.seek(0) || m_file.write(JournalFormat::fileHeader()) < 0
            || !syncFile(m_file)) {
            failed(m_file.errorString());
            m_file.close();
            return false;
        }
        m_wholeBytes = m_file.size();
    }
    m_allocated = m_wholeBytes;
    m_file.seek(m_wholeBytes);
    removeOld(m_folder, day, m_keepDays);
    // Every file starts with the settings in effect, so a day can be replayed on its own.
    m_settingsNoted = false;
    return true;
}

bool PassJournal::makeRoom(qint64 bytes)
{
    if (m_wholeBytes + bytes <= m_allocated)
        return true;
    // The file grows by zeros ahead of the records, so the sync of a reply's records does not
    // also have to write the file's new size. Without room for a whole chunk, by what it needs.
    for (const qint64 grow : { std::max(kRoomAhead, bytes), bytes }) {
        const QByteArray zeros(grow, '\0');
        if (m_file.seek(m_allocated) && m_file.write(zeros) == grow && syncFile(m_file)) {
            m_allocated += grow;
            return true;
        }
        m_file.resize(m_allocated);
    }
    return false;
}

void PassJournal::noteEvent(const TPrujezd &event, const PassOrigin &origin)
{
    noteSettingsIfChanged(false);
    JournalRecord record;
    record.type = JournalRecord::Type::Event;
    record.time = origin.replyTime;
    record.event = event;
    record.origin = origin;
    note(record);
}

void PassJournal::beginReply()
{
    // A reply's records go to one file: the day changes before it, never inside it.
    const lapora::DateTimeMs day = lapora::dateOnly(Clock::now());
    if (day != m_day && openDay(day))
        noteSettingsIfChanged(true);
    m_inReply = true;
}

bool PassJournal::endReply()
{
    m_inReply = false;
    return flush();
}

void PassJournal::raceStarting()
{
    noteSettingsIfChanged(false);
}

void PassJournal::raceStarted(const RaceState &race)
{
    JournalRecord record;
    record.type = JournalRecord::Type::RaceStarted;
    record.time = Clock::now();
    record.raceId = race.RaceId;
    record.raceNumber = race.RaceNumber;
    record.startTime = race.StartTime;
    note(record);
}

void PassJournal::engineStep(const StepRecord &step)
{
    noteSettingsIfChanged(false);
    JournalRecord record;
    record.type = JournalRecord::Type::Step;
    record.time = Clock::now();
    record.step = step;
    note(record);
}

void PassJournal::noteSettingsIfChanged(bool always)
{
    if (!always && m_settingsNoted && m_track == m_notedTrack && m_program == m_notedProgram
        && m_hardware == m_notedHardware)
        return;
    JournalRecord record;
    QString why;
    const bool captured = SettingsSnapshot::capture(m_track, m_program, m_hardware, &record, &why);
    // A capture that fails is tried again when the settings change, not at every record.
    m_notedTrack = m_track;
    m_notedProgram = m_program;
    m_notedHardware = m_hardware;
    m_settingsNoted = true;
    if (!captured) {
        qCWarning(lcJournal).noquote() << "settings not noted in the journal:" << why;
        if (m_errorLog)
            m_errorLog->logError(QStringLiteral("Deník průjezdů: nastavení nešlo zapsat: ") + why);
        return;
    }
    record.time = Clock::now();
    note(record);
}

void PassJournal::note(const JournalRecord &record)
{
    const lapora::DateTimeMs day = lapora::dateOnly(Clock::now());
    if (day != m_day && !m_inReply) {
        // A new day: its own file, starting with the settings.
        if (openDay(day))
            noteSettingsIfChanged(true);
    }
    m_pending.append(JournalFormat::encode(record));
    if (m_pending.size() > kMaxPending) {
        // Drop whole records from the front until it fits again.
        qsizetype at = 0;
        while (m_pending.size() - at > kMaxPending / 2) {
            const auto *p = reinterpret_cast<const uchar *>(m_pending.constData() + at);
            at += 8 + qsizetype(p[0] | (p[1] << 8) | (p[2] << 16) | (quint32(p[3]) << 24));
        }
        m_pending.remove(0, at);
        if (m_errorLog)
            m_errorLog->logError(QStringLiteral("Deník průjezdů: záznamy, které nešlo zapsat, byly zahozeny"));
    }
    if (!m_inReply)
        flush();
}

bool PassJournal::flush()
{
    if (m_pending.isEmpty())
        return true;
    if (!m_file.isOpen() && !openDay(lapora::dateOnly(Clock::now())))
        return false;
    if (!makeRoom(m_pending.size())) {
        failed(m_file.errorString());
        return false;
    }
    const qint64 written = m_file.seek(m_wholeBytes) ? m_file.write(m_pending) : -1;
    if (written != m_pending.size() || !syncFile(m_file)) {
        // Never leave half a record: what was written goes back to zeros, and the records wait
        // for the next try.
        const QString why = m_file.errorString();
        if (m_file.seek(m_wholeBytes))
            m_file.write(QByteArray(m_pending.size(), '\0'));
        failed(why);
        return false;
    }
    m_wholeBytes += written;
    m_pending.clear();
    if (!m_toldFailure.isEmpty()) {
        m_toldFailure.clear();
        qCInfo(lcJournal) << "journal writes again";
        if (m_errorLog)
            m_errorLog->logError(QStringLiteral("Deník průjezdů se opět zapisuje"));
    }
    return true;
}

void PassJournal::failed(const QString &why)
{
    m_lastError = why;
    if (m_toldFailure == why)
        return;
    m_toldFailure = why;
    qCWarning(lcJournal).noquote() << "journal not written:" << why;
    if (m_errorLog)
        m_errorLog->logError(QStringLiteral("Zápis deníku průjezdů se nezdařil: ") + why);
}

qint64 PassJournal::cutTornTail(const QString &path, QString *error)
{
    const JournalFormat::ReadResult read = JournalFormat::readFile(path);
    if (!read.error.isEmpty()) {
        if (error)
            *error = read.error;
        return -1;
    }
    if (read.badHeader)
        return read.fileBytes >= JournalFormat::fileHeader().size() ? -1 : 0;
    if (read.wholeBytes == read.fileBytes)
        return 0;
    // The room made ahead by a run that did not close the file goes as well.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.resize(read.wholeBytes) || !syncFile(file)) {
        if (error)
            *error = file.errorString();
        return -1;
    }
    return read.fileBytes - read.wholeBytes - read.paddingBytes;
}

QStringList PassJournal::removeOld(const QString &folder, lapora::DateTimeMs today, int keepDays)
{
    QStringList removed;
    if (keepDays <= 0)
        return removed;
    const lapora::DateTimeMs oldest = lapora::dateOnly(today) - lapora::DateTimeMs(keepDays) * lapora::kMsPerDay;
    QDir dir(folder);
    const QStringList names = dir.entryList({ QStringLiteral("*.lpj") }, QDir::Files, QDir::Name);
    // A clock set wrongly far ahead would make every journal old at once: the files go only
    // while one of the kept days has a file of its own besides today's.
    lapora::DateTimeMs newestBefore = -1;
    for (const QString &name : names) {
        const lapora::DateTimeMs day = JournalFormat::dayOfFileName(name);
        if (day >= 0 && day < lapora::dateOnly(today))
            newestBefore = std::max(newestBefore, day);
    }
    if (newestBefore < oldest) {
        if (newestBefore >= 0)
            qCWarning(lcJournal).noquote()
                << "no journal of the last" << keepDays << "days but today's: old journals kept (is the clock right?)";
        return removed;
    }
    for (const QString &name : names) {
        const lapora::DateTimeMs day = JournalFormat::dayOfFileName(name);
        if (day >= 0 && day < oldest && dir.remove(name))
            removed.append(name);
    }
    return removed;
}
