#include "engine/presenter.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <array>
#include <system_error>
#include <utility>

namespace engine {

Presenter::Fd::~Fd() {
    if (fd >= 0) ::close(fd);
}

Presenter::Presenter(term::FrontEnd& fe) : fe_(fe) {
    auto frameTime = fe.frameTime();
    if (!frameTime) return;
    frameTime_ = *frameTime;
    due_.fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    quit_.fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (due_.fd < 0 || quit_.fd < 0)
        throw std::system_error(errno, std::generic_category(), "presenter timer");
    thread_ = std::thread([this] { run(); });
}

Presenter::~Presenter() {
    if (!thread_.joinable()) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(quit_.fd, &one, sizeof one);
    thread_.join();
}

void Presenter::arm(bool on) {
    itimerspec when{};
    if (on) {
        const auto ns = frameTime_.count();
        when.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        when.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    }
    ::timerfd_settime(due_.fd, 0, &when, nullptr);
}

void Presenter::keep(const term::ScreenBuffer& frame, const term::Damage& damage) {
    if (!latestKept_ || damage.whole()) {
        latest_ = frame;
        latestKept_ = true;
        return;
    }
    for (const term::Area& a : damage.areas())
        for (int r = a.top; r < a.top + a.height; ++r)
            for (int c = a.left; c < a.left + a.width; ++c) latest_.at(r, c) = frame.at(r, c);
}

void Presenter::offer(const term::ScreenBuffer& frame, int pointerShape,
                      const term::Damage& damage) {
    if (!writeBehind()) return;
    std::lock_guard lock(m_);
    if (stopped_) return;
    // The deadline counts from the first change the terminal has not seen.
    if (!offered_) arm(true);
    offered_ = true;
    keep(frame, damage);
    offeredShape_ = pointerShape;
    damage_.merge(damage);
}

bool Presenter::offerWaiting() {
    std::lock_guard lock(m_);
    return offered_;
}

void Presenter::presentNow(const term::ScreenBuffer& frame, std::optional<int> pointerShape,
                           const term::Damage& damage) {
    std::lock_guard io(io_);
    term::Damage changed;
    {
        std::lock_guard lock(m_);
        withdrawOffer();
        if (stopped_) return;
        if (writeBehind()) keep(frame, damage);
        damage_.merge(damage);
        changed = std::exchange(damage_, term::Damage::nothing());
    }
    if (pointerShape) fe_.setPointerShape(*pointerShape);
    fe_.presentChanged(frame, changed);
}

void Presenter::stop() {
    std::lock_guard lock(m_);
    stopped_ = true;
    withdrawOffer();
}

void Presenter::withdrawOffer() {
    if (!offered_) return;
    offered_ = false;
    arm(false);
}

void Presenter::run() {
    std::array<pollfd, 2> fds{{{due_.fd, POLLIN, 0}, {quit_.fd, POLLIN, 0}}};
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;  // a signal
        if (fds[1].revents) return;
        std::uint64_t expirations = 0;
        if (::read(due_.fd, &expirations, sizeof expirations) <= 0) continue;
        // Taken under io_, so a frame presented by the engine thread meanwhile is newer.
        std::lock_guard io(io_);
        std::unique_lock lock(m_);
        if (!offered_) continue;  // presented meanwhile by the engine thread
        const term::ScreenBuffer frame = latest_;
        const int shape = offeredShape_;
        offered_ = false;
        term::Damage changed = std::exchange(damage_, term::Damage::nothing());
        lock.unlock();
        fe_.setPointerShape(shape);
        fe_.presentChanged(frame, changed);
    }
}

}  // namespace engine
