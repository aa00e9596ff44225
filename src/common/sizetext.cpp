/*
 * Slices the decimal digits: 12345678 gives "12" + "," + "3456" + " MB", and 1001 gives "1,001
 * kB".
 */
#include "common/sizetext.h"

namespace lapora {

QString sizeText(qint64 bytes)
{
    const QString s = QString::number(bytes);
    const int n = int(s.size());
    if (bytes > 999999)
        return s.left(n - 6) + u',' + s.mid(n - 6, qMin(n - 4, 6)) + QStringLiteral(" MB");
    if (bytes > 1000)
        return s.left(n - 3) + u',' + s.right(3) + QStringLiteral(" kB");
    return QString();
}

} // namespace lapora
