#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file so that it is either the old file, byte for byte, or the whole new one: the
// bytes go to a temporary file beside it, which is flushed, checked for every error (a full
// disk shows only when the buffers are flushed) and synced to the disk before it is renamed
// over the old file. On any failure the temporary file is removed and the old file stays.
namespace AtomicFile {

bool write(const QString &path, const QByteArray &data, QString *error = nullptr);

// Waits until what was written through the open file handle is on the disk, with the file's
// size (not necessarily its time stamps).
bool syncToDisk(int handle);

} // namespace AtomicFile
