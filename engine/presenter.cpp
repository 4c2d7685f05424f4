#include "engine/presenter.h"

namespace engine {

Presenter::Presenter(term::FrontEnd& fe) : fe_(fe) {
    if (auto frameTime = fe.frameTime()) {
        frameTime_ = *frameTime;
        thread_ = std::thread([this] { run(); });
    }
}

Presenter::~Presenter() {
    {
        std::lock_guard lock(m_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Presenter::offer(const term::ScreenBuffer& frame, int pointerShape) {
    if (!writeBehind()) return;
    bool first = false;
    {
        std::lock_guard lock(m_);
        if (stopped_) return;
        // The deadline counts from the first change the terminal has not seen.
        first = !offered_;
        if (first) due_ = std::chrono::steady_clock::now() + frameTime_;
        offered_ = frame;
        offeredShape_ = pointerShape;
    }
    if (first) wake_.notify_all();
}

void Presenter::presentNow(const term::ScreenBuffer& frame, std::optional<int> pointerShape) {
    std::lock_guard io(io_);
    {
        std::lock_guard lock(m_);
        offered_.reset();
        if (stopped_) return;
    }
    if (pointerShape) fe_.setPointerShape(*pointerShape);
    fe_.present(frame);
}

void Presenter::stop() {
    std::lock_guard lock(m_);
    stopped_ = true;
    offered_.reset();
}

void Presenter::run() {
    std::unique_lock lock(m_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || offered_; });
        if (quit_) return;
        if (wake_.wait_until(lock, due_, [this] { return quit_ || !offered_; })) {
            if (quit_) return;
            continue;  // presented meanwhile by the engine thread
        }
        // Taken under io_, so a frame presented by the engine thread meanwhile is newer.
        lock.unlock();
        std::lock_guard io(io_);
        lock.lock();
        if (!offered_) continue;
        term::ScreenBuffer frame = std::move(*offered_);
        int shape = offeredShape_;
        offered_.reset();
        lock.unlock();
        fe_.setPointerShape(shape);
        fe_.present(frame);
        lock.lock();
    }
}

}  // namespace engine
