#pragma once
// The front end on a real terminal: draws the 80 x 50 screen centred on the terminal through
// termios and escape sequences, and turns the terminal's bytes into key and mouse events.

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "term/frontend.h"
#include "term/graphics_query.h"
#include "term/input_decoder.h"
#include "term/terminal_guard.h"
#include "term/tty_output.h"

namespace term {

class TtyFrontEnd : public FrontEnd {
  public:
    // Takes over the controlling terminal (/dev/tty); throws std::system_error without one.
    TtyFrontEnd();
    // Takes over an open terminal, which stays the caller's to close.
    explicit TtyFrontEnd(int fd);
    ~TtyFrontEnd() override;
    TtyFrontEnd(const TtyFrontEnd&) = delete;
    TtyFrontEnd& operator=(const TtyFrontEnd&) = delete;

    void present(const ScreenBuffer& frame) override;
    void presentChanged(const ScreenBuffer& frame, const Damage& damage) override;
    std::optional<InputEvent> waitEvent(std::optional<std::chrono::nanoseconds> timeout) override;
    void releaseTerminal() override;
    void reclaimTerminal() override;
    void bell() override;
    void exportClipboard(std::string_view cp437Text) override;
    void setPointerShape(int shape) override;
    // The terminal has gone, or the user quit from the notice of a terminal too small.
    bool inputEnded() const override { return (hungUp_ || quitAsked_) && decoded_.empty(); }
    // About what a terminal takes to show a full frame.
    static constexpr std::chrono::milliseconds FrameTime{15};
    std::optional<std::chrono::nanoseconds> frameTime() const override { return FrameTime; }

    // Pictures beside the text screen (tty_pictures.cpp). The query of graphics_query.h,
    // its replies read for at most `wait`, keys typed meanwhile kept as input.
    GraphicsCapabilities queryGraphics(std::chrono::milliseconds wait);
    // Bytes of a picture, straight to the terminal; the text screen is painted whole with
    // its next frame. False once the terminal has gone.
    bool writePicture(std::string_view bytes);

    int terminalRows() const { return rows_; }
    int terminalCols() const { return cols_; }
    // The terminal is smaller than the screen: a notice asks for more room and input waits.
    bool tooSmall() const { return rows_ < ScreenRows || cols_ < ScreenCols; }

  private:
    void start();
    bool readSize();
    void paint();
    bool handleWake();
    void readInput();
    // Moves complete events out of the decoder, placed on the screen as it is now.
    void takeDecoded();
    std::optional<InputEvent> toScreen(InputEvent event) const;
    // Before the terminal goes to another program: the release of a press still held (the
    // double click that starts a program) is read here, not typed into that program.
    void awaitRelease();

    // Frames come from the engine's presenter thread; everything written to the terminal, and
    // the screen state that writing reads, is under this lock.
    std::mutex out_;
    int fd_ = -1;
    bool ownsFd_ = false;
    std::unique_ptr<TerminalGuard> guard_;
    FrameEncoder encoder_;
    InputDecoder decoder_;
    std::deque<InputEvent> decoded_;
    std::optional<ScreenBuffer> frame_;
    Damage damage_;  // the cells frame_ may have changed since the terminal was last painted
    int rows_ = 0;
    int cols_ = 0;
    bool hungUp_ = false;
    bool quitAsked_ = false;
    bool buttonHeld_ = false;  // a mouse press the terminal has not reported released yet
    int pointerWanted_ = 0;
    int pointerShown_ = 0;
};

}  // namespace term
