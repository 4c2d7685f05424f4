// The terminal's side of a DOS program's graphics: asking once what pictures it shows, and
// writing them between the text screen's frames.
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "term/tty_frontend.h"

namespace term {

GraphicsCapabilities TtyFrontEnd::queryGraphics(std::chrono::milliseconds wait) {
    using Clock = std::chrono::steady_clock;
    std::lock_guard lock(out_);
    GraphicsReplies replies;
    if (!guard_->holding() || hungUp_ || !writeAll(fd_, graphicsQuery())) return {};
    const auto until = Clock::now() + wait;
    while (!replies.done()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) break;
        pollfd fd{fd_, POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        std::array<char, 1024> bytes{};
        const ssize_t n = ::read(fd_, bytes.data(), bytes.size());
        if (n <= 0) {
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            hungUp_ = true;
            break;
        }
        const std::string keys =
            replies.feed(std::string_view(bytes.data(), static_cast<std::size_t>(n)));
        if (!keys.empty()) decoder_.feed(keys, Clock::now());
    }
    const std::string held = replies.flush();
    if (!held.empty()) decoder_.feed(held, Clock::now());
    return replies.capabilities();
}

bool TtyFrontEnd::writePicture(std::string_view bytes) {
    std::lock_guard lock(out_);
    encoder_.invalidate();
    if (!guard_->holding() || hungUp_) return false;
    if (!bytes.empty() && !writeAll(fd_, bytes)) hungUp_ = true;
    return !hungUp_;
}

}  // namespace term
