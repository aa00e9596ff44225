/*
 * Walks a table in its order and skips each output that is switched off.
 */
#include "race/refreshtables.h"

void refreshOutputs(RaceOutputs &outputs, std::span<const RaceOutputs::Output> table, bool raceRunning)
{
    for (const RaceOutputs::Output o : table) {
        if (outputs.isOn(o))
            outputs.refresh(o, raceRunning);
    }
}
