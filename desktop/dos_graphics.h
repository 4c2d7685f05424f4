#pragma once
// A DOS program's graphics modes on the terminal it was started from: the terminal is asked
// once, at the program's first picture, which image protocol it shows (kitty graphics,
// sixel, or none: Unicode blocks in 24-bit colour), and each frame then goes out in it,
// only the parts that changed. Going back to text takes the picture off the screen, and the
// text screen is painted whole again.
//
// Frames are encoded and written on a thread of their own, so the program keeps its pace
// while a slow terminal or a costly encoding takes its time; nothing queues: a frame that
// comes while one is on its way replaces the one waiting, and the terminal gets the newest.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "desktop/dos_screen.h"
#include "pc/cpu/terminal.h"
#include "term/graphics_query.h"
#include "term/image_setup.h"
#include "term/tty_frontend.h"

namespace desktop {

class DosPictures {
  public:
    explicit DosPictures(term::TtyFrontEnd& tty) : tty_(tty) {}
    ~DosPictures();
    DosPictures(const DosPictures&) = delete;
    DosPictures& operator=(const DosPictures&) = delete;

    void show(const pc::DosPicture& picture);
    // Takes the picture off, once the frame on its way has been drawn.
    void leave();
    // After the terminal changed size: the picture again, placed for the new size.
    void followResize();
    // A mouse event from the DOS screen (its row counted from the program's first row at
    // `topRow` of the 80 x 50 screen) given the picture's pixel under it.
    void pointAt(pc::DosTerminalEvent& mouse, int topRow) const;

  private:
    struct Frame {
        int width = 0, height = 0, rows = 0, columns = 0;  // the terminal's size for it
        std::vector<std::uint8_t> rgb;
    };
    // Where the picture is on the terminal, as the mouse needs it.
    struct Placement {
        term::CellArea area;
        int width = 0, height = 0, rows = 0, columns = 0;
        bool showing = false;
    };
    void run();
    void draw(const Frame& frame);

    term::TtyFrontEnd& tty_;
    std::optional<term::GraphicsCapabilities> caps_;
    // The drawing thread's own.
    std::unique_ptr<term::ImageEncoder> encoder_;
    Frame drawn_;

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    Frame waiting_;
    bool fresh_ = false;  // waiting_ is to be drawn
    bool busy_ = false, stop_ = false;
    Placement placed_;
    std::thread thread_;
};

// A DOS program's screen on a terminal: its text through the DOS screen, its graphics modes'
// pictures over it, and the mouse over a picture given the picture's pixel.
class DosGraphicsScreen final : public pc::DosProgramTerminal {
  public:
    explicit DosGraphicsScreen(term::TtyFrontEnd& tty) : text_(tty), pictures_(tty) {}
    void show(const pc::DosTextScreen& screen) override {
        pictures_.leave();
        text_.show(screen);
    }
    void showPicture(const pc::DosPicture& picture) override { pictures_.show(picture); }
    std::optional<pc::DosTerminalEvent> poll(std::chrono::milliseconds wait) override {
        auto event = text_.poll(wait);
        pictures_.followResize();
        if (event && event->kind == pc::DosTerminalEvent::Kind::Mouse)
            pictures_.pointAt(*event, text_.topRow());
        return event;
    }

  private:
    FrontEndDosScreen text_;
    DosPictures pictures_;
};

}  // namespace desktop
