#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One RMonitor record as a person reads it: the record's meaning and its fields by name.
namespace RMonitorText {

// The fields of a record line (without CR LF), texts without their quotes.
QStringList fields(const QByteArray &line);
// "position   3  kart 12  laps 14  total 01:12:47.872"; a record this tool does not know is
// shown as it came.
QString describe(const QByteArray &line);

} // namespace RMonitorText
