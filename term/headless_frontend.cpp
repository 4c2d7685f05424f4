/*
 * Stands in for a terminal: stores the latest presented frame, hands out scripted events and
 * records the rest. The mutex guards writes to the frame, its counter and the pointer shape, which
 * may come from another thread; the script, exports and flags are unguarded and belong to one
 * thread.
 */
#include "term/headless_frontend.h"

#include "term/cp437.h"

namespace term {

void HeadlessFrontEnd::present(const ScreenBuffer& frame) {
    {
        std::lock_guard lock(m_);
        frame_ = frame;
        ++frames_;
    }
    // Notified after the lock is released, so a woken waiter can take it at once.
    presented_.notify_all();
}

void HeadlessFrontEnd::setPointerShape(int shape) {
    std::lock_guard lock(m_);
    pointerShape_ = shape;
}

int HeadlessFrontEnd::pointerShape() const {
    std::lock_guard lock(m_);
    return pointerShape_;
}

bool HeadlessFrontEnd::waitForFrame(const std::function<bool(const ScreenBuffer&)>& test,
                                    std::chrono::nanoseconds timeout) const {
    std::unique_lock lock(m_);
    // The test runs first on the frame already held, then after each wake-up, with m_ locked; it
    // must not call pointerShape() or present(), which lock m_ themselves.
    return presented_.wait_for(lock, timeout, [&] { return test(frame_); });
}

std::optional<InputEvent> HeadlessFrontEnd::waitEvent(
    std::optional<std::chrono::nanoseconds> timeout) {
    if (script_.empty() && idleHook_ && !ended_) idleHook_(timeout);
    // Checked again because the hook may have queued an event; the timeout itself is not waited
    // out here.
    if (script_.empty()) return std::nullopt;
    InputEvent event = script_.front();
    script_.pop_front();
    return event;
}

void HeadlessFrontEnd::releaseTerminal() {
    released_ = true;
}
void HeadlessFrontEnd::reclaimTerminal() {
    released_ = false;
}

void HeadlessFrontEnd::exportClipboard(std::string_view cp437Text) {
    exports_.emplace_back(cp437Text);
}

std::string HeadlessFrontEnd::rowText(int row, int col, int width) const {
    std::string out;
    for (int c = col; c < col + width && c < ScreenCols; ++c) {
        out += cp437ToUtf8(frame_.at(row, c).ch);
    }
    return out;
}

std::string HeadlessFrontEnd::text() const {
    std::string out;
    for (int row = 0; row < ScreenRows; ++row) {
        out += rowText(row);
        out.push_back('\n');
    }
    return out;
}

std::string HeadlessFrontEnd::colourMap() const {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(ScreenRows * (ScreenCols * 2 + 1));
    for (int row = 0; row < ScreenRows; ++row) {
        for (int col = 0; col < ScreenCols; ++col) {
            const std::uint8_t attr = frame_.at(row, col).attr;
            out.push_back(Hex[backOf(attr)]);
            out.push_back(Hex[foreOf(attr)]);
        }
        out.push_back('\n');
    }
    return out;
}

}  // namespace term
