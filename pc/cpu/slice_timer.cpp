#include "pc/cpu/slice_timer.h"

namespace pc::cpu {

SliceTimer::SliceTimer(std::function<void()> fire) : fire_(std::move(fire)) {}

SliceTimer::~SliceTimer() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void SliceTimer::arm(std::chrono::microseconds slice) {
    {
        std::lock_guard lock(mutex_);
        armed_ = true;
        slice_ = slice;
        deadline_ = Clock::now() + slice;
    }
    // The thread starts with the first run, so a processor that never runs costs none.
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    wake_.notify_one();
}

void SliceTimer::disarm() {
    std::lock_guard lock(mutex_);
    armed_ = false;
}

void SliceTimer::loop() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (!armed_) {
            wake_.wait(lock);
            continue;
        }
        wake_.wait_until(lock, deadline_);
        if (quit_ || !armed_ || Clock::now() < deadline_) continue;
        fire_();
        deadline_ = Clock::now() + slice_;
    }
}

}  // namespace pc::cpu
