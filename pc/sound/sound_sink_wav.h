#pragma once
// A sound sink that writes the speaker into a WAV file (PCM, 16-bit, mono, 44.1 kHz) on the
// emulated clock's time line: the file begins with the first tone, keeps the silences
// between tones (a silence longer than MaxWavGap is cut to that length, so an idle desktop
// does not fill the disk) and ends when the last tone has faded. The header is brought up to
// date after every write, so the file is whole even if the program never closes it.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pc/bios_data.h"
#include "pc/sound/speaker.h"

namespace pc {

inline constexpr std::chrono::seconds MaxWavGap{1};

class WavSink final : public SoundSink {
  public:
    WavSink(std::FILE* file, MonotonicClock& clock);
    ~WavSink() override;
    WavSink(const WavSink&) = delete;
    WavSink& operator=(const WavSink&) = delete;

    void tone(ToneChange change) override;
    std::string_view kind() const override { return "wav"; }

  private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    void append(const std::vector<std::int16_t>& samples);
    void writeHeader();

    std::unique_ptr<std::FILE, Closer> file_;
    MonotonicClock* clock_;
    SpeakerRenderer renderer_;
    bool started_ = false;
    std::uint32_t dataBytes_ = 0;
};

// Creates (or empties) the file; null when it cannot be written.
std::unique_ptr<SoundSink> OpenWavSink(const std::string& path, MonotonicClock& clock);

}  // namespace pc
