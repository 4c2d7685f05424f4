#pragma once
// The wait notice `Waitple`: a borderless box in the middle of the screen that stays up while
// a diskette is being formatted.

#include "engine/engine.h"

namespace format {

void registerWaitple(engine::Engine& e);

}  // namespace format
