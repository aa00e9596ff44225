#pragma once

#include <QString>

// The program-wide names clipboard: a names text of 99 driver names, each followed by a comma.
// The race history copies a stored race's names into it; the driver definitions paste them.
// It is not the system clipboard.
namespace NameClipboard {

QString text();
void setText(const QString &namesText);
bool isEmpty();

} // namespace NameClipboard
