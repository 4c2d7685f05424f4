#pragma once
// A sound sink that drives the Linux console's own speaker (the KIOCSOUND request of a
// virtual console), used only when the user asks for it. It tries the controlling terminal,
// then /dev/console, and gives up quietly when neither is a console that takes the request.
// A thread of its own applies each tone change at its time, so music played in the
// background needs nothing from the caller.

#include <memory>

#include "pc/bios_data.h"
#include "pc/sound/speaker.h"

namespace pc {

std::unique_ptr<SoundSink> OpenConsoleSink(MonotonicClock& clock);

}  // namespace pc
