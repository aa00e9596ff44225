#include "display/ui/paneheading.h"

#include <QLabel>

QLabel *paneHeading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(
        QStringLiteral("background: #000080; color: white; font-weight: bold; font-size: 11px; padding: 2px 1px;"));
    // In the narrow receiver column a heading that does not fit takes a second line rather than
    // losing its end.
    label->setWordWrap(true);
    return label;
}
