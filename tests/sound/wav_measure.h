#pragma once
// Reads back what a WAV sink wrote, with sox as the judge of the file: its length as sox
// states it, and its samples as sox decodes them, for pitch measurements by zero crossings.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/bios_data.h"

namespace sound_test {

// Emulated time that moves only when told to, or when something sleeps on it, and that a
// device sink's own thread may read while the test moves it.
class SharedClock final : public pc::MonotonicClock {
  public:
    std::chrono::nanoseconds now() const override { return std::chrono::nanoseconds(now_.load()); }
    void sleepUntil(std::chrono::nanoseconds t) override {
        now_.store(std::max(now_.load(), t.count()));
    }
    void advance(std::chrono::nanoseconds d) { now_ += d.count(); }

  private:
    std::atomic<std::int64_t> now_{1'000'000'000'000};
};

struct Wav {
    int rate = 0;
    std::vector<std::int16_t> samples;

    double seconds() const { return static_cast<double>(samples.size()) / rate; }
    // Mean pitch from the rising zero crossings between the two times (seconds from the
    // start); 0 when fewer than two crossings lie there.
    double pitchBetween(double from, double to) const;
    // Stretches at least minGap seconds long in which every sample is zero split the
    // sound into bursts; returns each burst's start and end in seconds.
    std::vector<std::pair<double, double>> bursts(double minGap) const;
};

// "Length (seconds)" from `sox FILE -n stat`.
double SoxLengthSeconds(const std::string& path);
// The samples, decoded by sox to signed 16-bit mono at the file's own rate.
Wav SoxRead(const std::string& path);

// A file name in a fresh temporary directory that is removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

}  // namespace sound_test
