#pragma once
// A clock for tests: time stands still until the test moves it, and sleeping jumps straight
// to the wake-up time, counting the sleeps so a test can tell waiting from spinning.

#include <chrono>
#include <vector>

#include "pc/bios_data.h"

namespace pc {

class ScriptedClock final : public MonotonicClock {
  public:
    explicit ScriptedClock(std::chrono::nanoseconds start = std::chrono::seconds(1000))
        : now_(start) {}

    std::chrono::nanoseconds now() const override { return now_; }
    void sleepUntil(std::chrono::nanoseconds t) override {
        sleeps_.push_back(t);
        if (t > now_) now_ = t;
    }

    void advance(std::chrono::nanoseconds d) { now_ += d; }
    void set(std::chrono::nanoseconds t) { now_ = t; }
    const std::vector<std::chrono::nanoseconds>& sleeps() const { return sleeps_; }

  private:
    std::chrono::nanoseconds now_;
    std::vector<std::chrono::nanoseconds> sleeps_;
};

}  // namespace pc
