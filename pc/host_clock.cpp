#include <time.h>

#include <cerrno>

#include "pc/bios_data.h"

// The host's monotonic clock; sleeping is one absolute-time wait, so a delay ends on time
// whatever interrupts it.
namespace pc {

namespace {

class HostClock final : public MonotonicClock {
  public:
    std::chrono::nanoseconds now() const override {
        struct timespec ts {};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
    }

    void sleepUntil(std::chrono::nanoseconds t) override {
        struct timespec ts {};
        ts.tv_sec = static_cast<time_t>(t.count() / 1'000'000'000);
        ts.tv_nsec = static_cast<long>(t.count() % 1'000'000'000);
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
    }
};

}  // namespace

MonotonicClock& hostClock() {
    static HostClock clock;
    return clock;
}

}  // namespace pc
