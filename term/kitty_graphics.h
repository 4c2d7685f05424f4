#pragma once
// Pictures through the kitty graphics protocol: the first frame is transmitted whole as raw
// 24-bit RGB and placed over the cell area (the terminal scales it); later frames edit only
// the 32 x 32 pixel tiles that changed, in place in the image's root frame, each in one
// command of its own (a tile's 3 KB fit the 4,096 base64 characters a command may carry).
// Every command asks for no answer (q=2), so nothing comes back into the input.

#include <cstdint>
#include <string>
#include <vector>

#include "term/image_output.h"

namespace term {

class KittyGraphics : public ImageEncoder {
  public:
    static constexpr int Tile = 32;
    explicit KittyGraphics(CellArea area, std::uint32_t imageId = 1);

    std::string encode(const RgbImage& frame) override;
    void invalidate() override { sent_.clear(); }
    std::string clear() override;

  private:
    void transmit(std::string& out, const std::string& keys, const RgbImage& frame,
                  const GridRect& pixels) const;

    CellArea area_;
    std::uint32_t id_;
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> sent_;
};

}  // namespace term
