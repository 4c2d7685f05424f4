#pragma once
// The text screen the engine composes each frame: 80 x 50 cells, each a code-page-437
// character and a BIOS colour attribute (background << 4 | foreground, 16 colours each;
// bit 7 is a bright background, never blink).

#include <array>
#include <cstdint>

namespace term {

inline constexpr int ScreenRows = 50;
inline constexpr int ScreenCols = 80;

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

constexpr std::uint8_t makeAttr(int fore, int back) {
    return static_cast<std::uint8_t>(((back & 15) << 4) | (fore & 15));
}
constexpr int foreOf(std::uint8_t attr) {
    return attr & 15;
}
constexpr int backOf(std::uint8_t attr) {
    return attr >> 4;
}

class ScreenBuffer {
  public:
    Cell& at(int row, int col) { return cells_[static_cast<std::size_t>(row * ScreenCols + col)]; }
    const Cell& at(int row, int col) const {
        return cells_[static_cast<std::size_t>(row * ScreenCols + col)];
    }
    bool contains(int row, int col) const {
        return row >= 0 && row < ScreenRows && col >= 0 && col < ScreenCols;
    }
    void fill(Cell c) { cells_.fill(c); }
    friend bool operator==(const ScreenBuffer&, const ScreenBuffer&) = default;

  private:
    std::array<Cell, ScreenRows * ScreenCols> cells_{};
};

}  // namespace term
