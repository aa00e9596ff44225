#pragma once

#include <QString>

namespace lapora {

// The size of a file as the database page and the backup show it: "12,3456 MB" above 999 999
// bytes, "1,001 kB" from 1001 bytes, empty for 1000 bytes or less.
QString sizeText(qint64 bytes);

} // namespace lapora
