#pragma once

#include <QFile>
#include <QString>

#include <array>
#include <optional>

// The read count of ramps 1..4 after the latest reply, in a small file rewritten in place. A
// reply that brought no passes changes only its ramp's count; writing that into the backup
// database costs locks, a WAL frame and a statement for every poll, while one write into this
// file costs one system call. The write reaches the operating system at once, so it survives
// a kill of the program; sync() also puts it on the disk.
//
// Each record carries a sequence number and a checksum: the database keeps the counts of the
// replies with passes under the same numbering, and whichever of the two holds the higher
// number is the newer state.
class ReadCountFile
{
public:
    struct Record {
        quint64 sequence = 0;
        std::array<int, 4> counts {};
        bool operator==(const Record &) const = default;
    };

    explicit ReadCountFile(const QString &path);

    static QString fileName() { return QStringLiteral("rampy.dat"); }

    bool open(QString *error = nullptr);
    void close();
    bool isOpen() const { return m_file.isOpen(); }

    bool write(const Record &record, bool sync, QString *error = nullptr);
    // The record in the file, or none when the file is missing, short or damaged.
    static std::optional<Record> read(const QString &path);

    static QByteArray encode(const Record &record);
    static std::optional<Record> decode(const QByteArray &bytes);

private:
    QFile m_file;
};
