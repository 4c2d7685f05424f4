#pragma once
// Pictures as sixel graphics: the frame is scaled up by a whole factor, and drawn at the
// terminal's own pixels over a cell area whose cell size in pixels the terminal reported.
// Later frames redraw only the cells whose pixels changed, each run of them as an image of
// its own placed at its cell; an image leaves the pixels it does not set as they were.
//
// A terminal scrolls when a sixel image reaches its last line, so the area must end above
// it. Each image carries its own colour registers, at most as many as the terminal has; a
// picture with more colours takes the most used ones and the nearest of them for the rest.

#include <cstdint>
#include <string>
#include <vector>

#include "term/image_output.h"

namespace term {

struct SixelOptions {
    CellArea area;
    // The terminal's cell in pixels; 0 when it did not say, and then every frame goes out
    // whole from the area's corner, since a changed cell cannot be placed on its own.
    int cellWidth = 10, cellHeight = 20;
    int scale = 1;  // screen pixels a frame pixel takes each way
    int colorRegisters = 256;
    int maxWidth = 0, maxHeight = 0;  // the largest image the terminal shows; 0 for no limit
};

// The largest whole scale at which a frame fits the area and the terminal's largest image.
int sixelScale(int frameWidth, int frameHeight, const SixelOptions& options);

class Sixel : public ImageEncoder {
  public:
    explicit Sixel(SixelOptions options);

    std::string encode(const RgbImage& frame) override;
    void invalidate() override { sent_.clear(); }
    std::string clear() override;

  private:
    // One image of the screen pixels [x, x + w) x [y, y + h) of the scaled frame.
    void appendImage(std::string& out, const RgbImage& frame, int x, int y, int w, int h) const;

    SixelOptions options_;
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> sent_;
};

}  // namespace term
