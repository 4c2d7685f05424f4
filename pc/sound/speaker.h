#pragma once
// The PC speaker as the desktop hears it: timer channel 2 sets a square wave's pitch and port
// 61h lets it through. What reaches a sound sink is the pitch over time; this file renders
// that timeline into 16-bit mono PCM with soft edges, so that tones start, stop and change
// pitch without clicks.

#include <chrono>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

namespace pc {

// The timer's input clock; channel 2 divides it to give the speaker's pitch.
inline constexpr std::uint32_t TimerInputHz = 1'193'182;

// The pitch of channel 2 for a divisor as the timer counts it (0 stands for 65536).
double ToneForDivisor(std::uint16_t divisor);

// From `at` on the speaker sounds `hz`; 0 is silence.
struct ToneChange {
    std::chrono::nanoseconds at{};
    double hz = 0;
};

// Where the speaker's tone goes. Changes arrive in time order; they may lie in the future
// (music played in the background), and a sink plays each at its time.
class SoundSink {
  public:
    virtual ~SoundSink() = default;
    virtual void tone(ToneChange change) = 0;
    // "silent", "wav", "alsa" or "console".
    virtual std::string_view kind() const = 0;
};

class SilentSink final : public SoundSink {
  public:
    void tone(ToneChange) override {}
    std::string_view kind() const override { return "silent"; }
};

// Turns a timeline of tone changes into samples. Sample 0 lies at the origin; a change dated
// before what has already been rendered takes effect at once.
class SpeakerRenderer {
  public:
    static constexpr int DefaultSampleRate = 44'100;
    explicit SpeakerRenderer(int sampleRate = DefaultSampleRate);

    int sampleRate() const { return rate_; }
    void setOrigin(std::chrono::nanoseconds origin);
    std::chrono::nanoseconds cursor() const;  // the time of the next sample to render

    void schedule(ToneChange change);
    // Appends the samples from the cursor up to (not including) time t.
    void renderUntil(std::chrono::nanoseconds t, std::vector<std::int16_t>& out);
    // Moves the cursor to t without rendering; only meaningful while quiet().
    void skipTo(std::chrono::nanoseconds t);

    // Nothing scheduled, the tone off and faded out: further samples would all be zero.
    bool quiet() const;
    // When the sound fades out if nothing more is scheduled.
    std::chrono::nanoseconds quietAt() const;
    std::chrono::nanoseconds releaseTime() const;

  private:
    std::int64_t sampleAt(std::chrono::nanoseconds t) const;
    std::int16_t nextSample();

    int rate_;
    std::chrono::nanoseconds origin_{};
    std::int64_t next_ = 0;  // index of the next sample
    std::deque<ToneChange> pending_;
    double hz_ = 0;        // the tone now sounding, 0 when off
    double fadingHz_ = 0;  // the pitch that keeps sounding while a stopped tone fades
    double phase_ = 0;     // position within the wave's period, 0 to 1
    double gain_ = 0;      // envelope, 0 to 1
    double level_ = 0;     // last output, slew-limited
};

}  // namespace pc
