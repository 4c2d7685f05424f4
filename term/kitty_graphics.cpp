#include "term/kitty_graphics.h"

#include <algorithm>

#include "term/base64.h"

namespace term {
namespace {

constexpr std::size_t ChunkSize = 4096;  // base64 characters a command may carry

}  // namespace

KittyGraphics::KittyGraphics(CellArea area, std::uint32_t imageId) : area_(area), id_(imageId) {}

void KittyGraphics::transmit(std::string& out, const std::string& keys, const RgbImage& frame,
                             const GridRect& pixels) const {
    std::string raw;
    raw.reserve(std::size_t(pixels.columns) * pixels.rows * 3);
    for (int y = pixels.row; y < pixels.row + pixels.rows; ++y) {
        const auto* start = frame.pixel(pixels.column, y);
        raw.append(reinterpret_cast<const char*>(start), std::size_t(pixels.columns) * 3);
    }
    const std::string data = base64Encode(raw);
    for (std::size_t at = 0; at < data.size() || at == 0; at += ChunkSize) {
        const bool more = at + ChunkSize < data.size();
        out += "\x1b_G";
        out += at == 0 ? keys + ",q=2," : std::string("q=2,");
        out += more ? "m=1;" : "m=0;";
        out.append(data, at, ChunkSize);
        out += "\x1b\\";
    }
}

std::string KittyGraphics::encode(const RgbImage& frame) {
    std::string out;
    if (frame.width <= 0 || frame.height <= 0) return out;
    const bool whole =
        frame.width != width_ || frame.height != height_ || sent_.size() != frame.rgb.size();
    if (whole) {
        width_ = frame.width;
        height_ = frame.height;
        appendCursorTo(out, area_.row, area_.column);
        const std::string keys = "a=T,f=24,i=" + std::to_string(id_) +
                                 ",s=" + std::to_string(width_) + ",v=" + std::to_string(height_) +
                                 ",c=" + std::to_string(area_.columns) +
                                 ",r=" + std::to_string(area_.rows) + ",C=1";
        transmit(out, keys, frame, {0, 0, width_, height_});
    } else {
        const int columns = (width_ + Tile - 1) / Tile, rows = (height_ + Tile - 1) / Tile;
        auto columnSpan = [&](int c) {
            return std::pair{c * Tile, std::min(width_, (c + 1) * Tile)};
        };
        auto rowSpan = [&](int r) {
            return std::pair{r * Tile, std::min(height_, (r + 1) * Tile)};
        };
        // One edit a tile: a tile fits one command, and terminals that lose frame edits sent
        // in pieces still show it.
        for (const GridRect& tiles :
             changedRects(frame, sent_, columns, rows, columnSpan, rowSpan)) {
            for (int row = tiles.row; row < tiles.row + tiles.rows; ++row) {
                for (int column = tiles.column; column < tiles.column + tiles.columns; ++column) {
                    const auto [x0, x1] = columnSpan(column);
                    const auto [y0, y1] = rowSpan(row);
                    const std::string keys =
                        "a=f,r=1,i=" + std::to_string(id_) + ",f=24,x=" + std::to_string(x0) +
                        ",y=" + std::to_string(y0) + ",s=" + std::to_string(x1 - x0) +
                        ",v=" + std::to_string(y1 - y0) + ",X=1";
                    transmit(out, keys, frame, {x0, y0, x1 - x0, y1 - y0});
                }
            }
        }
    }
    sent_.assign(frame.rgb.begin(), frame.rgb.end());
    return out;
}

std::string KittyGraphics::clear() {
    invalidate();
    width_ = height_ = 0;
    return "\x1b_Ga=d,d=I,i=" + std::to_string(id_) + ",q=2\x1b\\";
}

}  // namespace term
