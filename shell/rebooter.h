#pragma once
// The rebooter `Rebooter`: restarts the machine after asking.

#include "engine/engine.h"
#include "pc/bios_data.h"

namespace shell {

void registerRebooter(engine::Engine& e, pc::BiosDataArea& bda);

}  // namespace shell
