#include "pc/sound/sound_sink.h"

#include <cstdlib>
#include <string_view>

#include "pc/sound/sound_sink_alsa.h"
#include "pc/sound/sound_sink_console.h"
#include "pc/sound/sound_sink_wav.h"

namespace pc {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::unique_ptr<SoundSink> orSilence(std::unique_ptr<SoundSink> sink) {
    if (sink) {
        return sink;
    }
    return std::make_unique<SilentSink>();
}

}  // namespace

SoundSettings SoundSettingsFromEnvironment() {
    return {environment("ZEL_SPEAKER"), environment("ZEL_SPEAKER_WAV")};
}

std::unique_ptr<SoundSink> OpenSoundSink(MonotonicClock& clock, const SoundSettings& settings) {
    if (!settings.wavPath.empty()) {
        return orSilence(OpenWavSink(settings.wavPath, clock));
    }
    const std::string_view speaker = settings.speaker;
    if (speaker.empty() || speaker == "alsa") {
        return orSilence(OpenAlsaSink(clock, "default"));
    }
    if (speaker.starts_with("alsa:") && speaker.size() > 5) {
        return orSilence(OpenAlsaSink(clock, std::string(speaker.substr(5))));
    }
    if (speaker == "console") {
        return orSilence(OpenConsoleSink(clock));
    }
    // "none" and anything not understood: a request we cannot honour is not guessed at.
    return std::make_unique<SilentSink>();
}

std::unique_ptr<SoundSink> OpenSoundSink(MonotonicClock& clock) {
    return OpenSoundSink(clock, SoundSettingsFromEnvironment());
}

}  // namespace pc
