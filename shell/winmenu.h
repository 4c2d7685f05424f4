#pragma once
// The control panel `Winmenu`: the start-up form. Its Load handler starts the whole desktop;
// its lists browse the drives and its buttons open the other tools.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/engine.h"

namespace shell {

struct WinmenuServices {
    std::function<std::string()> programPath;         // `ProgramPath`
    std::function<void(std::int16_t tune)> playTune;  // `PlayTune`
    std::function<void()> launchSelected;             // `File1` DblClick, once it exists
    std::function<void()> formatDiskette;             // `formatbut` Click, once it exists
};

void registerWinmenu(engine::Engine& e, WinmenuServices services);

}  // namespace shell
