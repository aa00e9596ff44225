/*
 * Gives bodies to the pure functions of RaceServices with fixed answers: race number 1, no id
 * taken, no stored track record, no defined names and nothing printed. The functions stay pure, so
 * a derived class reaches these bodies only by calling the base function by its qualified name.
 */
#include "race/raceservices.h"

int RaceServices::nextRaceNumber(lapora::DateTimeMs)
{
    return 1;
}

bool RaceServices::raceIdTaken(const QString &)
{
    return false;
}

bool RaceServices::writeLastRun(const QString &)
{
    return true;
}

void RaceServices::loadTop10(const QString &) {}

void RaceServices::mergeTop10(const RaceState &, const RaceData &, lapora::Ms, int) {}

bool RaceServices::saveRace(const RaceState &, const RaceData &)
{
    return true;
}

lapora::Ms RaceServices::readTrackRecord(const QString &)
{
    return lapora::kMissingTime;
}

bool RaceServices::writeTrackRecord(const QString &, const QString &, lapora::Ms)
{
    return true;
}

void RaceServices::writeRecordNameFlag(bool) {}

QStringList RaceServices::definedDriverNames(lapora::DateTimeMs, int)
{
    return {};
}

bool RaceServices::printRace(const QString &)
{
    return false;
}
