#pragma once
// `TickDelay`: waits for a number of BIOS timer ticks (about 55 ms each), sleeping until each
// tick boundary of the clock rather than polling.

#include <cstdint>

#include "pc/bios_data.h"

// Returns after count changes of the tick counter; at once for 0 or less.
void TickDelay(pc::BiosDataArea& bios, std::int16_t count);
