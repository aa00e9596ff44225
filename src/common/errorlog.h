#pragma once

#include <QString>

// Where faults worth the operator's attention are written (the ramp service panel's error log):
// rejected passes, a full PIT log, a backup row that could not be written.
class ErrorLog
{
public:
    virtual ~ErrorLog() = default;
    virtual void logError(const QString &line) = 0;
};
