#pragma once
// The switch panel `Ccswitch`: shows the calendar or the calculator in the lower right corner,
// whichever of them the desktop has.

#include "engine/engine.h"

namespace shell {

void registerCcswitch(engine::Engine& e);

}  // namespace shell
