#pragma once
// A sound sink that plays the speaker through an ALSA PCM device. A thread of its own renders
// the tone time line as the host clock reaches it and keeps a few tens of milliseconds queued
// in the device, so the caller never waits on the device. The device is opened non-blocking
// with ALSA's error printing switched off first: a missing or busy device gives no sink and
// no message. Built without libasound, no device ever opens.

#include <memory>
#include <string>

#include "pc/bios_data.h"
#include "pc/sound/speaker.h"

namespace pc {

// Null when the device does not open or does not take 16-bit mono at 44.1 kHz.
std::unique_ptr<SoundSink> OpenAlsaSink(MonotonicClock& clock, const std::string& device);

}  // namespace pc
