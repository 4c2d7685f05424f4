#include "pc/sound/sound_sink_console.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace pc {
namespace {

bool sound(int fd, double hz) {
    long divisor = 0;
    if (hz > 0) {
        divisor = std::lround(TimerInputHz / hz);
    }
    return ioctl(fd, KIOCSOUND, divisor) == 0;
}

class ConsoleSink final : public SoundSink {
  public:
    ConsoleSink(int fd, MonotonicClock& clock) : fd_(fd), clock_(&clock) {
        worker_ = std::thread([this] { run(); });
    }
    ~ConsoleSink() override {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        worker_.join();
        sound(fd_, 0);
        close(fd_);
    }
    ConsoleSink(const ConsoleSink&) = delete;
    ConsoleSink& operator=(const ConsoleSink&) = delete;

    void tone(ToneChange change) override {
        {
            const std::lock_guard lock(mutex_);
            pending_.push_back(change);
        }
        wake_.notify_all();
    }
    std::string_view kind() const override { return "console"; }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (pending_.empty()) {
                wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
                continue;
            }
            const ToneChange next = pending_.front();
            const auto wait = next.at - clock_->now();
            if (wait > std::chrono::nanoseconds::zero()) {
                wake_.wait_for(lock, wait, [this] { return stopping_; });
                continue;
            }
            pending_.pop_front();
            sound(fd_, next.hz);
        }
    }

    int fd_;
    MonotonicClock* clock_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<ToneChange> pending_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace

std::unique_ptr<SoundSink> OpenConsoleSink(MonotonicClock& clock) {
    for (const char* path : {"/dev/tty", "/dev/console"}) {
        const int fd = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        if (sound(fd, 0)) {
            return std::make_unique<ConsoleSink>(fd, clock);
        }
        close(fd);
    }
    return nullptr;
}

}  // namespace pc
