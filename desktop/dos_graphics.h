#pragma once
// A DOS program's graphics modes on the terminal it was started from: the terminal is asked
// once, at the program's first picture, which image protocol it shows (kitty graphics,
// sixel, or none: Unicode blocks in 24-bit colour), and each frame then goes out in it,
// only the parts that changed. Going back to text takes the picture off the screen, and the
// text screen is painted whole again.

#include <memory>
#include <optional>
#include <vector>

#include "pc/cpu/terminal.h"
#include "term/graphics_query.h"
#include "term/image_setup.h"
#include "term/tty_frontend.h"

namespace desktop {

class DosPictures {
  public:
    explicit DosPictures(term::TtyFrontEnd& tty) : tty_(tty) {}
    ~DosPictures() { leave(); }
    DosPictures(const DosPictures&) = delete;
    DosPictures& operator=(const DosPictures&) = delete;

    void show(const pc::DosPicture& picture);
    void leave();
    // After the terminal changed size: the picture again, placed for the new size.
    void followResize();
    // A mouse event from the DOS screen (its row counted from the program's first row at
    // `topRow` of the 80 x 50 screen) given the picture's pixel under it.
    void pointAt(pc::DosTerminalEvent& mouse, int topRow) const;
    bool showing() const { return showing_; }

  private:
    term::TtyFrontEnd& tty_;
    std::optional<term::GraphicsCapabilities> caps_;
    std::unique_ptr<term::ImageEncoder> encoder_;
    term::CellArea area_;
    std::vector<std::uint8_t> last_;  // the frame shown, for drawing it again
    // What the encoder was made for: the frame's size and the terminal's.
    int width_ = 0, height_ = 0, rows_ = 0, columns_ = 0;
    bool showing_ = false;
};

}  // namespace desktop
