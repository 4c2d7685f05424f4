#pragma once
// Asking the terminal which pictures it can show, once, the first time a program switches to
// a graphics mode. The query asks for the kitty graphics protocol (a one-pixel test image
// the terminal only checks), for the number of sixel colour registers and the largest sixel
// image, for the cell and window sizes in pixels, and last for the primary device
// attributes, which every terminal answers: a 4 among them means sixel graphics, and the
// answer marks the end of the replies, so a terminal that knows none of the rest needs no
// timeout but the one for a terminal that answers nothing at all.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "term/image_output.h"

namespace term {

struct PixelSize {
    int width = 0, height = 0;
    bool operator==(const PixelSize&) const = default;
};

struct GraphicsCapabilities {
    bool kitty = false;
    bool sixel = false;
    std::optional<int> colorRegisters;
    std::optional<PixelSize> sixelMaximum, cell, window;
    bool answered = false;  // the device attributes came back

    ImageProtocol best() const;
    // The cell's size in pixels: as reported, or the window's divided by the cells.
    std::optional<PixelSize> cellSize(int columns, int rows) const;
};

std::string graphicsQuery();

// Reads the terminal's replies as they arrive, in pieces of any size. Whatever is not a
// reply (keys the user typed meanwhile) comes back to go on to the input decoder.
class GraphicsReplies {
  public:
    std::string feed(std::string_view bytes);
    const GraphicsCapabilities& capabilities() const { return caps_; }
    bool done() const { return caps_.answered; }
    // What is still held back as the start of a reply: at the end of the wait it was keys.
    std::string flush() { return std::exchange(pending_, {}); }

  private:
    bool consume(std::string_view sequence);

    GraphicsCapabilities caps_;
    std::string pending_;
};

}  // namespace term
