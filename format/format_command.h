#pragma once
// The control panel's format tool: the `formatbut` Click handler. It asks, shows the wait
// notice, formats the chosen drive to the chosen capacity, reports a failure and chimes.

#include <cstdint>
#include <functional>

#include "engine/engine.h"
#include "pc/diskette.h"

namespace format {

struct FormatServices {
    pc::DisketteBios* bios = nullptr;
    std::function<void(std::int16_t tune)> playTune;
};

// Reads the drive and capacity controls of `Winmenu`; `Waitple` must be registered.
void formatbut_Click(engine::Engine& e, const FormatServices& services);

}  // namespace format
