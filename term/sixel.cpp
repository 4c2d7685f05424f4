#include "term/sixel.h"

#include <algorithm>
#include <unordered_map>

namespace term {
namespace {

std::uint32_t packed(const std::uint8_t* p) {
    return (p[0] << 16) | (p[1] << 8) | p[2];
}

int percent(std::uint32_t component) {
    return static_cast<int>((component * 100 + 127) / 255);
}

// Colours of the region to register numbers: each distinct colour its own register while
// they last, else the most used colours and every other one to the nearest of them.
struct Registers {
    std::vector<std::uint32_t> colors;
    std::unordered_map<std::uint32_t, int> index;

    Registers(const std::vector<std::uint32_t>& pixels, int limit) {
        std::unordered_map<std::uint32_t, int> counts;
        for (std::uint32_t p : pixels) ++counts[p];
        std::vector<std::pair<std::uint32_t, int>> ranked(counts.begin(), counts.end());
        std::ranges::sort(ranked, [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second > b.second : a.first < b.first;
        });
        for (const auto& [color, count] : ranked) {
            if (int(colors.size()) < limit) {
                index[color] = static_cast<int>(colors.size());
                colors.push_back(color);
            } else {
                index[color] = nearest(color);
            }
        }
    }

    int nearest(std::uint32_t color) const {
        int best = 0;
        long bestDistance = -1;
        for (std::size_t i = 0; i < colors.size(); ++i) {
            long distance = 0;
            for (int shift : {16, 8, 0}) {
                const long d = long((color >> shift) & 0xFF) - long((colors[i] >> shift) & 0xFF);
                distance += d * d;
            }
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<int>(i);
            }
        }
        return best;
    }
};

void appendRun(std::string& out, char sixel, int count) {
    if (count >= 4) {
        out += '!';
        out += std::to_string(count);
        out += sixel;
    } else {
        out.append(std::size_t(count), sixel);
    }
}

}  // namespace

int sixelScale(int frameWidth, int frameHeight, const SixelOptions& o) {
    if (frameWidth <= 0 || frameHeight <= 0) return 1;
    int scale = 1 << 10;
    if (o.cellWidth > 0 && o.cellHeight > 0) {
        scale = std::min({scale, o.area.columns * o.cellWidth / frameWidth,
                          o.area.rows * o.cellHeight / frameHeight});
    }
    if (o.maxWidth > 0 && o.maxHeight > 0) {
        scale = std::min({scale, o.maxWidth / frameWidth, o.maxHeight / frameHeight});
    }
    return std::max(1, scale == 1 << 10 ? 1 : scale);
}

Sixel::Sixel(SixelOptions options) : options_(options) {
    options_.scale = std::max(1, options_.scale);
    if (options_.cellWidth <= 0 || options_.cellHeight <= 0)
        options_.cellWidth = options_.cellHeight = 0;
    options_.colorRegisters = std::clamp(options_.colorRegisters, 2, 1024);
}

void Sixel::appendImage(std::string& out, const RgbImage& frame, int x0, int y0, int w,
                        int h) const {
    const int s = options_.scale;
    std::vector<std::uint32_t> pixels(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[std::size_t(y) * w + x] = packed(frame.pixel((x0 + x) / s, (y0 + y) / s));
    const Registers registers(pixels, options_.colorRegisters);

    // 1:1 pixels, and unset pixels left as they were.
    out += "\x1bP9;1;0q\"1;1;" + std::to_string(w) + ';' + std::to_string(h);
    for (std::size_t i = 0; i < registers.colors.size(); ++i) {
        const std::uint32_t c = registers.colors[i];
        out += '#' + std::to_string(i) + ";2;" + std::to_string(percent(c >> 16)) + ';' +
               std::to_string(percent((c >> 8) & 0xFF)) + ';' + std::to_string(percent(c & 0xFF));
    }
    std::vector<int> band(std::size_t(w) * 6);
    // Where in the band each register first and last appears, so that a colour of a few
    // pixels costs a few sixels.
    std::vector<std::pair<int, int>> extent(registers.colors.size());
    for (int top = 0; top < h; top += 6) {
        const int rows = std::min(6, h - top);
        std::ranges::fill(extent, std::pair{w, -1});
        for (int r = 0; r < rows; ++r) {
            for (int x = 0; x < w; ++x) {
                const int reg = registers.index.at(pixels[std::size_t(top + r) * w + x]);
                band[std::size_t(r) * w + x] = reg;
                extent[reg] = {std::min(extent[reg].first, x), std::max(extent[reg].second, x)};
            }
        }
        bool first = true;
        for (std::size_t reg = 0; reg < extent.size(); ++reg) {
            const auto [from, to] = extent[reg];
            if (to < 0) continue;
            if (!first) out += '$';
            first = false;
            out += '#' + std::to_string(reg);
            char run = '?';
            int count = from;
            for (int x = from; x <= to; ++x) {
                int bits = 0;
                for (int r = 0; r < rows; ++r)
                    if (band[std::size_t(r) * w + x] == int(reg)) bits |= 1 << r;
                const char sixel = static_cast<char>('?' + bits);
                if (sixel == run) {
                    ++count;
                } else {
                    appendRun(out, run, count);
                    run = sixel;
                    count = 1;
                }
            }
            appendRun(out, run, count);
        }
        if (top + 6 < h) out += '-';
    }
    out += "\x1b\\";
}

std::string Sixel::encode(const RgbImage& frame) {
    std::string out;
    if (frame.width <= 0 || frame.height <= 0) return out;
    const int s = options_.scale;
    const int screenWidth = frame.width * s, screenHeight = frame.height * s;
    if (frame.width != width_ || frame.height != height_) sent_.clear();
    if (options_.cellWidth == 0) {
        // Without the cell size the whole frame is one cell.
        if (sent_.size() == frame.rgb.size() && std::ranges::equal(sent_, frame.rgb)) return out;
        width_ = frame.width;
        height_ = frame.height;
        appendCursorTo(out, options_.area.row, options_.area.column);
        appendImage(out, frame, 0, 0, screenWidth, screenHeight);
        sent_.assign(frame.rgb.begin(), frame.rgb.end());
        return out;
    }
    const int cw = options_.cellWidth, ch = options_.cellHeight;
    const int columns = std::min(options_.area.columns, (screenWidth + cw - 1) / cw);
    const int rows = std::min(options_.area.rows, (screenHeight + ch - 1) / ch);
    width_ = frame.width;
    height_ = frame.height;
    // A cell shows the frame pixels its screen pixels fall on.
    auto columnSpan = [&](int c) { return std::pair{c * cw / s, ((c + 1) * cw + s - 1) / s}; };
    auto rowSpan = [&](int r) { return std::pair{r * ch / s, ((r + 1) * ch + s - 1) / s}; };
    for (const GridRect& cells : changedRects(frame, sent_, columns, rows, columnSpan, rowSpan)) {
        const int x = cells.column * cw, y = cells.row * ch;
        const int w = std::min(cells.columns * cw, std::min(screenWidth, columns * cw) - x);
        const int h = std::min(cells.rows * ch, std::min(screenHeight, rows * ch) - y);
        if (w <= 0 || h <= 0) continue;
        appendCursorTo(out, options_.area.row + cells.row, options_.area.column + cells.column);
        appendImage(out, frame, x, y, w, h);
    }
    sent_.assign(frame.rgb.begin(), frame.rgb.end());
    return out;
}

std::string Sixel::clear() {
    invalidate();
    width_ = height_ = 0;
    // Sixel pixels go when the text over them is redrawn; blank the area so none stay.
    std::string out = "\x1b[0m";
    for (int r = 0; r < options_.area.rows; ++r) {
        appendCursorTo(out, options_.area.row + r, options_.area.column);
        out += "\x1b[" + std::to_string(options_.area.columns) + 'X';
    }
    return out;
}

}  // namespace term
