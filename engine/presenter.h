#pragma once
// Takes composed frames to the front end, coalescing those that follow each other faster
// than the terminal can show them.
//
// Why the screen still changes at once: handlers run on the engine's one thread and every
// property write composes the screen before it returns (the whole screen, or in a timer's
// handler only the label or button whose own cells changed). Within a handler that frame is
// only offered; a second thread writes the latest one offered once it has waited a frame time
// (the front end's frameTime()), so a handler that works for seconds still has each change on
// the terminal within a frame time, while the engine thread never waits on the terminal. A
// handler that ends sooner presents its last frame itself at its end, and anything that waits
// (a modal box, input, another program) presents first, so a quick handler leaves exactly one
// frame. Show presents at once too, so a notice put up before a task is seen however short
// the task. A front end without a frame time shows frames as fast as it is given them (a test's):
// it gets no thread and every change is presented at once, in order, from the engine thread.
// Each frame carries the cells it changed, so a tick of the clock sends only the clock's.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "term/frontend.h"

namespace engine {

class Presenter {
  public:
    explicit Presenter(term::FrontEnd& fe);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Whether offered frames reach the terminal before the handler ends.
    bool writeBehind() const { return thread_.joinable(); }
    // A frame composed in the middle of a handler, with the cells it changed since the frame
    // composed before it: the terminal gets it, or a later one, within a frame time. Without
    // write-behind it is ignored (the caller presents later).
    void offer(const term::ScreenBuffer& frame, int pointerShape, const term::Damage& damage);
    // Whether a frame offered earlier still waits for its time: what is offered now goes out
    // with it, so the caller may compose no more than the changes it was told of.
    bool offerWaiting();
    // Presents now; any frame still on offer is older and is dropped (its changes are
    // part of this one).
    void presentNow(const term::ScreenBuffer& frame, std::optional<int> pointerShape,
                    const term::Damage& damage = {});
    // The program has ended: nothing is presented from now on.
    void stop();
    // Other writes to the terminal (bell, clipboard, handing it over), kept out of a frame.
    template <class F>
    void write(F&& f) {
        std::lock_guard io(io_);
        f();
    }

  private:
    // A descriptor closed with its owner.
    struct Fd {
        int fd = -1;
        Fd() = default;
        explicit Fd(int f) : fd(f) {}
        Fd(const Fd&) = delete;
        Fd& operator=(const Fd&) = delete;
        ~Fd();
    };
    void run();
    void arm(bool on);
    // No frame is on offer any more and the timer is disarmed; under m_.
    void withdrawOffer();

    term::FrontEnd& fe_;
    std::mutex io_;  // held while anything is written to the front end; taken before m_
    std::mutex m_;
    // The frame last given to the presenter, kept up to date cell by cell: an offer copies
    // only what changed, not the whole screen.
    void keep(const term::ScreenBuffer& frame, const term::Damage& damage);
    term::ScreenBuffer latest_;
    bool latestKept_ = false;
    bool offered_ = false;  // latest_ is on offer
    int offeredShape_ = 0;
    term::Damage damage_;  // since the front end was last given a frame
    std::chrono::nanoseconds frameTime_{};
    bool stopped_ = false;
    // The thread sleeps in the kernel until a frame on offer is due (a one-shot timer armed
    // by the first offer, disarmed when the engine presents first) or it is told to quit:
    // a handler that ends within the frame time never wakes it.
    Fd due_;
    Fd quit_;
    std::thread thread_;
};

}  // namespace engine
