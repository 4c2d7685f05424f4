/*
 * Turns an RGB frame into block characters in 24-bit colours and sends only the cells that differ
 * from the last frame sent. encode() has computeCells() average the frame down to two or six
 * colours a cell and choose a glyph and colours for each, then writes out where cells_ and sent_
 * differ. sent_ stands for what the terminal shows, so invalidate() must empty it when something
 * else has drawn over the area; the next encode() then writes every cell.
 */
#include "term/block_picture.h"

#include <algorithm>
#include <array>

#include "term/cp437.h"

namespace term {
namespace {

struct Color {
    int r = 0, g = 0, b = 0;
    std::uint32_t packed() const { return std::uint32_t((r << 16) | (g << 8) | b); }
};

int distance(const Color& a, const Color& b) {
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// The average colour of the frame pixels under one pixel of a grid of gw x gh.
Color average(const RgbImage& frame, int gx, int gy, int gw, int gh) {
    const int x0 = gx * frame.width / gw, y0 = gy * frame.height / gh;
    // Bounds round down, so neighbours meet without gaps: 320 pixels over 80 columns give column 1
    // the pixels 4 to 7. Where the grid is finer than the frame a span could be empty; keeping one
    // pixel in it also keeps n above 0 for the division below.
    const int x1 = std::max(x0 + 1, (gx + 1) * frame.width / gw);
    const int y1 = std::max(y0 + 1, (gy + 1) * frame.height / gh);
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x, ++n) {
            const auto* p = frame.pixel(x, y);
            r += p[0], g += p[1], b += p[2];
        }
    }
    return {int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n)};
}

Color mean(const std::array<Color, 6>& colors, int mask, bool inside) {
    long r = 0, g = 0, b = 0, n = 0;
    for (int i = 0; i < 6; ++i) {
        if (bool(mask & (1 << i)) != inside) continue;
        r += colors[i].r, g += colors[i].g, b += colors[i].b, ++n;
    }
    if (n == 0) return {};
    return {int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n)};
}

// The sextant whose cells are set where the mask has bits (bit 0 top left, bit 1 top
// right, down to bit 5 bottom right). Unicode left out the two half-cell columns, which
// are the older half blocks, and the empty and full ones.
char32_t sextant(int mask) {
    if (mask == 0) return U' ';
    if (mask == 63) return U'\u2588';
    if (mask == 21) return U'\u258C';
    if (mask == 42) return U'\u2590';
    // The code points run on without the masks handled above, so each left-out mask below this one
    // moves it down by one: mask 22 gives 1FB14h, mask 62 gives 1FB3Bh.
    return char32_t(0x1FB00 + mask - 1 - (mask > 21 ? 1 : 0) - (mask > 42 ? 1 : 0));
}

BlockCell sextantCell(const std::array<Color, 6>& colors) {
    // Split the six pixels around the two that lie farthest apart.
    int a = 0, b = 0, widest = -1;
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j)
            if (distance(colors[i], colors[j]) > widest)
                widest = distance(colors[i], colors[j]), a = i, b = j;
    if (widest == 0) return {U' ', 0, colors[0].packed()};
    int mask = 0;
    // Bits mark the pixels nearer to a, which become the foreground; ties go to the background. As
    // a and b differ here, a is always inside the mask and b outside, so neither mean is taken
    // over nothing.
    for (int i = 0; i < 6; ++i)
        if (distance(colors[i], colors[a]) < distance(colors[i], colors[b])) mask |= 1 << i;
    return {sextant(mask), mean(colors, mask, true).packed(), mean(colors, mask, false).packed()};
}

void appendColor(std::string& out, int which, std::uint32_t rgb) {
    out += "\x1b[" + std::to_string(which) + ";2;" + std::to_string(rgb >> 16) + ';' +
           std::to_string((rgb >> 8) & 0xFF) + ';' + std::to_string(rgb & 0xFF) + 'm';
}

}  // namespace

BlockStyle chooseBlockStyle(int frameWidth, int frameHeight, int columns, int rows) {
    return frameWidth <= columns && frameHeight <= 2 * rows ? BlockStyle::HalfBlocks
                                                            : BlockStyle::Sextants;
}

BlockPicture::BlockPicture(CellArea area, BlockStyle style) : area_(area), style_(style) {}

void BlockPicture::computeCells(const RgbImage& frame) {
    const int columns = area_.columns, rows = area_.rows;
    cells_.assign(std::size_t(columns) * rows, {});
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            BlockCell& cell = cells_[std::size_t(r) * columns + c];
            if (style_ == BlockStyle::HalfBlocks) {
                const Color top = average(frame, c, 2 * r, columns, 2 * rows);
                const Color bottom = average(frame, c, 2 * r + 1, columns, 2 * rows);
                // Two equal halves become a blank with foreground 0, so a plain cell compares
                // equal from frame to frame and needs no foreground colour sent.
                cell = top.packed() == bottom.packed()
                           ? BlockCell{U' ', 0, bottom.packed()}
                           : BlockCell{U'\u2580', top.packed(), bottom.packed()};
            } else {
                std::array<Color, 6> colors;
                for (int i = 0; i < 6; ++i)
                    colors[i] = average(frame, 2 * c + i % 2, 3 * r + i / 2, 2 * columns, 3 * rows);
                cell = sextantCell(colors);
            }
        }
    }
}

std::string BlockPicture::encode(const RgbImage& frame) {
    std::string out;
    if (frame.width <= 0 || frame.height <= 0) return out;
    computeCells(frame);
    // No computed cell has the glyph 0, so after invalidate() or on the first frame every cell
    // counts as changed.
    if (sent_.size() != cells_.size()) sent_.assign(cells_.size(), BlockCell{U'\0', 0, 0});
    int atRow = -1, atColumn = -1;
    long foreground = -1, background = -1;
    for (int r = 0; r < area_.rows; ++r) {
        for (int c = 0; c < area_.columns; ++c) {
            const std::size_t i = std::size_t(r) * area_.columns + c;
            if (cells_[i] == sent_[i]) continue;
            const BlockCell& cell = cells_[i];
            // Writing a glyph moves the cursor one cell right, so a run of changed cells in a row
            // needs only one positioning.
            if (r != atRow || c != atColumn) appendCursorTo(out, area_.row + r, area_.column + c);
            if (cell.glyph != U' ' && long(cell.foreground) != foreground) {
                appendColor(out, 38, cell.foreground);
                foreground = cell.foreground;
            }
            if (long(cell.background) != background) {
                appendColor(out, 48, cell.background);
                background = cell.background;
            }
            appendUtf8(out, cell.glyph);
            atRow = r;
            atColumn = c + 1;
        }
    }
    // The reset leaves no colours behind for other output, which is why each call starts with both
    // colours unknown (-1).
    if (!out.empty()) out += "\x1b[0m";
    sent_ = cells_;
    return out;
}

std::string BlockPicture::clear() {
    invalidate();
    // Attributes are reset first because terminals may erase with the current background colour.
    // CSI n X blanks n cells from the cursor without moving it, so each row is positioned
    // separately.
    std::string out = "\x1b[0m";
    for (int r = 0; r < area_.rows; ++r) {
        appendCursorTo(out, area_.row + r, area_.column);
        out += "\x1b[" + std::to_string(area_.columns) + 'X';
    }
    return out;
}

}  // namespace term
