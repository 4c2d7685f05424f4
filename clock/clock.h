#pragma once
// The clock window `frmClock`: the time of day in the top right corner, reread from the
// system clock every second, with an alarm the user sets by double-clicking the time.

#include <functional>
#include <string_view>

#include "clock/clock_time.h"
#include "engine/engine.h"

namespace clockapp {

struct ClockServices {
    std::function<TimeOfDay()> now;                       // the local time of day
    std::function<void(std::string_view mml)> playMusic;  // returns at once (background)
};

// The local time from the host, for the real desktop.
TimeOfDay systemTimeOfDay();

void registerClock(engine::Engine& e, ClockServices services);

}  // namespace clockapp
