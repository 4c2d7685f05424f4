#pragma once
// A front end without a terminal, for tests: input comes from a script, frames are kept for
// inspection, bells and clipboard exports are counted.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "term/frontend.h"

namespace term {

class HeadlessFrontEnd : public FrontEnd {
  public:
    // Called when waitEvent finds the script empty, with the timeout it was given, so a
    // test driver can advance its clock or queue more input.
    using IdleHook = std::function<void(std::optional<std::chrono::nanoseconds>)>;

    void present(const ScreenBuffer& frame) override;
    // The next scripted event; with none left, calls the idle hook and then returns the
    // event it queued, if any.
    std::optional<InputEvent> waitEvent(std::optional<std::chrono::nanoseconds> timeout) override;
    void releaseTerminal() override;
    void reclaimTerminal() override;
    void bell() override { ++bells_; }
    void exportClipboard(std::string_view cp437Text) override;
    void setPointerShape(int shape) override;
    int pointerShape() const;
    // After the scripted events, no more input: as a terminal that has gone away.
    void endInput() { ended_ = true; }
    bool inputEnded() const override { return ended_ && script_.empty(); }

    // Frames coalesced as for a terminal that needs this long to show one: within a handler
    // they come from the engine's presenter thread within this time of a change. By default
    // none, and every change is presented at once. Set it before the engine is built.
    void setFrameTime(std::optional<std::chrono::nanoseconds> t) { frameTime_ = t; }
    std::optional<std::chrono::nanoseconds> frameTime() const override { return frameTime_; }
    // With a frame time: waits (up to the timeout) until a frame satisfies the test, and
    // says whether one did; safe while the presenter thread presents.
    bool waitForFrame(const std::function<bool(const ScreenBuffer&)>& test,
                      std::chrono::nanoseconds timeout) const;

    void push(const InputEvent& event) { script_.push_back(event); }
    void setIdleHook(IdleHook hook) { idleHook_ = std::move(hook); }
    std::size_t pending() const { return script_.size(); }

    const ScreenBuffer& frame() const { return frame_; }
    int frameCount() const { return frames_; }
    int bellCount() const { return bells_; }
    bool released() const { return released_; }
    const std::vector<std::string>& clipboardExports() const { return exports_; }

    // The frame's characters as UTF-8, one line per row, each ending in '\n'.
    std::string text() const;
    // One row's characters as UTF-8, or a part of it.
    std::string rowText(int row, int col = 0, int width = ScreenCols) const;
    // The colours, one line per row: two hex digits per cell, background then foreground
    // ("4F" is bright white on red), cells separated by nothing.
    std::string colourMap() const;

  private:
    mutable std::mutex m_;  // frame_, frames_ and pointerShape_, written by present()
    mutable std::condition_variable presented_;
    std::optional<std::chrono::nanoseconds> frameTime_;
    std::deque<InputEvent> script_;
    IdleHook idleHook_;
    ScreenBuffer frame_;
    int frames_ = 0;
    int bells_ = 0;
    bool released_ = false;
    bool ended_ = false;
    int pointerShape_ = 0;
    std::vector<std::string> exports_;
};

}  // namespace term
