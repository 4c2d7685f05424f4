#pragma once
// Ends the processor's runs from a thread of its own: while armed, it calls `fire` once the
// slice has passed and again every slice after, so that a stop that came too early to be
// seen (just before the run began) costs one slice, never the run.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace pc::cpu {

class SliceTimer {
  public:
    explicit SliceTimer(std::function<void()> fire);
    ~SliceTimer();
    SliceTimer(const SliceTimer&) = delete;
    SliceTimer& operator=(const SliceTimer&) = delete;

    void arm(std::chrono::microseconds slice);
    // After it returns, `fire` is not called until the next arm.
    void disarm();

  private:
    using Clock = std::chrono::steady_clock;
    void loop();

    std::function<void()> fire_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool armed_ = false;
    bool quit_ = false;
    Clock::time_point deadline_{};
    std::chrono::microseconds slice_{};
    std::thread thread_;
};

}  // namespace pc::cpu
