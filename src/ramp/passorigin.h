#pragma once

#include "common/timevalue.h"

// Where one event of the link came from, as the passing journal keeps it beside the event.
struct PassOrigin {
    lapora::DateTimeMs replyTime = 0; // the PC's time when the reply was handled
    lapora::DateTimeMs rampStamp = 0; // the ramp's own stamp, before an unset clock's offset; 0 for the relay board
    int readRegister = -1; // the read count the reply answered; -1 for the relay board or a pass entered by hand
    bool manual = false; // entered by hand in the service panel
};
