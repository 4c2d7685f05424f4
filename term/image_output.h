#pragma once
// Pictures in the terminal: what the graphics encoders share. A picture is an RGB frame
// (three bytes a pixel, rows top to bottom) shown over a rectangle of cells. Each encoder
// remembers what it last sent and sends only the parts that changed since; invalidate()
// makes the next frame go out whole (after a resize, or after text covered the picture).
//
// Only programs that switch to a graphics mode come here: text programs never query for or
// send image protocols.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace term {

struct RgbImage {
    int width = 0, height = 0;
    std::span<const std::uint8_t> rgb;  // width * height * 3
    const std::uint8_t* pixel(int x, int y) const {
        return rgb.data() + (std::size_t(y) * width + x) * 3;
    }
};

// Where a picture goes: the top-left cell (1-based, as cursor positioning counts) and the
// cells it may cover.
struct CellArea {
    int row = 1, column = 1;
    int columns = 80, rows = 24;
};

enum class ImageProtocol : std::uint8_t { Kitty, Sixel, Blocks };

class ImageEncoder {
  public:
    virtual ~ImageEncoder() = default;
    // The bytes that bring the terminal's picture up to this frame; empty when nothing
    // changed.
    virtual std::string encode(const RgbImage& frame) = 0;
    virtual void invalidate() = 0;
    // The bytes that take the picture off the screen, for going back to text.
    virtual std::string clear() = 0;
};

// A rectangle of grid cells.
struct GridRect {
    int column = 0, row = 0, columns = 0, rows = 0;
    bool operator==(const GridRect&) const = default;
};

// The frame pixels [first, last) a grid column or row covers; neighbours may share a pixel
// where a cell edge cuts through one.
using GridSpan = std::function<std::pair<int, int>(int)>;

// Compares two frames over a grid of cells; a previous frame of another size changes every
// cell. The changed cells come back as rectangles: runs along each row, and runs over rows
// that span the same columns joined into one.
std::vector<GridRect> changedRects(const RgbImage& now, std::span<const std::uint8_t> before,
                                   int columns, int rows, const GridSpan& columnSpan,
                                   const GridSpan& rowSpan);

// CSI row;column H.
void appendCursorTo(std::string& out, int row, int column);

}  // namespace term
