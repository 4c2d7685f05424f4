#pragma once
// Chooses where the speaker's sound goes, from the user's environment:
//   ZEL_SPEAKER_WAV=path     a WAV file (16-bit mono), timed by the emulated clock;
//   ZEL_SPEAKER=console      the Linux console's own speaker, only when asked for;
//   ZEL_SPEAKER=none         silence;
//   ZEL_SPEAKER=alsa[:pcm]   an ALSA device ("default" unless named); also what an unset
//                            ZEL_SPEAKER means.
// No device is ever required: whatever does not open gives silence, without a word on the
// terminal and without waiting for the device.

#include <memory>
#include <string>

#include "pc/bios_data.h"
#include "pc/sound/speaker.h"

namespace pc {

struct SoundSettings {
    std::string speaker;  // the value of ZEL_SPEAKER, empty when unset
    std::string wavPath;  // the value of ZEL_SPEAKER_WAV, empty when unset
};

SoundSettings SoundSettingsFromEnvironment();

std::unique_ptr<SoundSink> OpenSoundSink(MonotonicClock& clock, const SoundSettings& settings);
std::unique_ptr<SoundSink> OpenSoundSink(MonotonicClock& clock);

}  // namespace pc
