#pragma once
// What the engine needs of a front end: show a composed frame, wait for input with a
// timeout (never polling), and hand the terminal over to another program and take it back.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "term/damage.h"
#include "term/input.h"
#include "term/screen.h"

namespace term {

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;

    // Shows the frame; a real terminal gets only the cells that changed since the last one.
    virtual void present(const ScreenBuffer& frame) = 0;
    // The same, told which cells can differ from the frame presented before (a clock's tick
    // changes a few): a terminal need not compare or send the others.
    virtual void presentChanged(const ScreenBuffer& frame, const Damage& /*damage*/) {
        present(frame);
    }
    // Waits until input arrives or the timeout passes (no timeout: wait for input).
    virtual std::optional<InputEvent> waitEvent(
        std::optional<std::chrono::nanoseconds> timeout) = 0;
    // Gives the terminal back to its normal state for another program, and takes it again;
    // after reclaim the next present() repaints everything.
    virtual void releaseTerminal() = 0;
    virtual void reclaimTerminal() = 0;
    virtual void bell() = 0;
    // Offers the text to the host's clipboard where the terminal allows it.
    virtual void exportClipboard(std::string_view cp437Text) = 0;
    // The mouse pointer shape wanted from now on: 0 the terminal's own, 3 text (I-beam),
    // 6 diagonal arrows, 11 busy; other numbers show the terminal's own. A terminal that can
    // change its pointer does so with the next frame.
    virtual void setPointerShape(int shape) = 0;
    // No input will ever come again (the terminal has gone): waitEvent returns at once.
    virtual bool inputEnded() const { return false; }
    // How soon a frame composed in the middle of a handler must reach the terminal. A front
    // end that has one is given frames (present, setPointerShape) from a second thread while
    // the engine's thread may call the rest, and keeps what it writes from interleaving.
    // None: a front end that shows a frame as soon as it is given one (a test's); it gets
    // every change at once, from the engine's thread only.
    virtual std::optional<std::chrono::nanoseconds> frameTime() const { return std::nullopt; }
};

}  // namespace term
