#pragma once
// Pictures in Unicode block characters for terminals without an image protocol: each cell
// shows two pixels one above the other as an upper half block in two 24-bit colours, or six
// as a sextant (2 x 3) in the two colours that best split them. Each pixel of the cell grid
// is the average of the frame pixels under it. Later frames rewrite only the cells that
// changed, moving the cursor and changing colour only where needed.

#include <cstdint>
#include <string>
#include <vector>

#include "term/image_output.h"

namespace term {

enum class BlockStyle : std::uint8_t { HalfBlocks, Sextants };

// Half blocks show every pixel of a frame that fits in two pixels a cell; a larger frame
// keeps more of its detail in sextants.
BlockStyle chooseBlockStyle(int frameWidth, int frameHeight, int columns, int rows);

struct BlockCell {
    char32_t glyph = U' ';
    std::uint32_t foreground = 0, background = 0;  // 0xRRGGBB
    bool operator==(const BlockCell&) const = default;
};

class BlockPicture : public ImageEncoder {
  public:
    BlockPicture(CellArea area, BlockStyle style);

    std::string encode(const RgbImage& frame) override;
    void invalidate() override { sent_.clear(); }
    std::string clear() override;

    // The cells of the last frame, row by row.
    const std::vector<BlockCell>& cells() const { return cells_; }

  private:
    void computeCells(const RgbImage& frame);

    CellArea area_;
    BlockStyle style_;
    std::vector<BlockCell> cells_, sent_;
};

}  // namespace term
