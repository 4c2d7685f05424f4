#pragma once
// `WarmReboot`: restarts the emulated machine. The reset flag tells the BIOS to skip its
// memory test; nothing of the desktop is closed, saved or flushed first.

#include <optional>

#include "pc/bios_data.h"
#include "pc/config.h"

namespace shell {

// Thrown through every handler to the boot loop, which drops the machine and boots a new
// one, on the configuration given when there is one. It is deliberately no std::exception, so
// no error trap or dispatcher catches it.
struct MachineRestart {
    std::optional<pc::MachineConfig> config;
};

[[noreturn]] void WarmReboot(pc::BiosDataArea& bda, std::optional<pc::MachineConfig> next = {});

}  // namespace shell
