#pragma once

#include <QByteArray>
#include <QString>

// Replaces a spectator page so that a browser reloading at any moment reads either the old page
// or the new one, never a part: the bytes go whole to a temporary file in the same folder, which
// takes the page's name (on Linux by swapping the names, then removing the old page). Unlike
// AtomicFile it does not wait for the disk, nor make the file system write at once: a page is
// written again at the next event of the race, and waiting for the disk would cost several
// milliseconds per page on every pass.
namespace PageFile {

bool replace(const QString &path, const QByteArray &data, QString *error = nullptr);

} // namespace PageFile
