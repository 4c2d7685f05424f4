#pragma once
// What the adapter shows: the picture the CRTC, the shift registers, the attribute
// controller and the DAC make of video memory, as a frame of 24-bit RGB pixels at the
// mode's own resolution (320 x 200 for mode 13h, 640 x 480 for mode 12h), with a map of the
// 16 x 16 tiles that changed since the last frame so that a small change costs little
// further down. The start address, line offset, pixel panning and the split screen of the
// line-compare register are followed, as scrolling games use them. Text modes give no frame:
// the text console draws those.

#include <cstdint>
#include <vector>

#include "pc/vga/vga.h"

namespace pc::vga {

struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3, rows top to bottom
};

inline constexpr int TileSize = 16;

struct TileMap {
    int columns = 0, rows = 0;
    std::vector<std::uint8_t> dirty;  // row-major, columns * rows; 1 where changed
    bool any() const;
    bool at(int column, int row) const { return dirty[row * columns + column] != 0; }
};

class Renderer {
  public:
    // Brings the frame up to date; returns false when the adapter is in a text mode. A
    // frame whose registers and memory did not change since the last call costs nothing
    // and has no dirty tiles.
    bool render(const Vga& vga);
    const Frame& frame() const { return frame_; }
    const TileMap& changes() const { return changes_; }

  private:
    void markChanges(const std::vector<std::uint8_t>& previous);

    Frame frame_;
    TileMap changes_;
    std::uint64_t generation_ = ~0ull;
    std::vector<std::uint8_t> scratch_;
};

}  // namespace pc::vga
