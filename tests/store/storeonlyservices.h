#pragma once

#include "common/timevalue.h"
#include "store/storeservices.h"

#include <QStringList>

// The store's services completed, for the store tests, with nothing for the rest: no record, no
// TOP 10, no definitions, nothing printed. Race numbers and storing are the store's own.
class StoreOnlyServices : public StoreServices
{
public:
    using StoreServices::StoreServices;

    bool writeLastRun(const QString &) override { return true; }
    void loadTop10(const QString &) override { }
    void mergeTop10(const RaceState &, const RaceData &, lapora::Ms, int) override { }
    lapora::Ms readTrackRecord(const QString &) override { return lapora::kMissingTime; }
    bool writeTrackRecord(const QString &, const QString &, lapora::Ms) override { return true; }
    void writeRecordNameFlag(bool) override { }
    QStringList definedDriverNames(lapora::DateTimeMs, int) override { return {}; }
    bool printRace(const QString &) override { return false; }
    QString printNote() const override { return QString(); }
};
