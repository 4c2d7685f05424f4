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
    // The frame pixels the region shows, each once however large the scale.
    const int fx0 = x0 / s, fy0 = y0 / s;
    const int fw = (x0 + w - 1) / s - fx0 + 1, fh = (y0 + h - 1) / s - fy0 + 1;
    std::vector<std::uint32_t> pixels(std::size_t(fw) * fh);
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x)
            pixels[std::size_t(y) * fw + x] = packed(frame.pixel(fx0 + x, fy0 + y));
    const Registers registers(pixels, options_.colorRegisters);
    // Each frame pixel's register, looked up once for each run of one colour.
    std::vector<int> regOf(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        regOf[i] =
            i > 0 && pixels[i] == pixels[i - 1] ? regOf[i - 1] : registers.index.at(pixels[i]);

    // 1:1 pixels, and unset pixels left as they were.
    out += "\x1bP9;1;0q\"1;1;" + std::to_string(w) + ';' + std::to_string(h);
    for (std::size_t i = 0; i < registers.colors.size(); ++i) {
        const std::uint32_t c = registers.colors[i];
        out += '#' + std::to_string(i) + ";2;" + std::to_string(percent(c >> 16)) + ';' +
               std::to_string(percent((c >> 8) & 0xFF)) + ';' + std::to_string(percent(c & 0xFF));
    }
    // A band's sixels, a row of them for each register, and where in the band each register
    // first and last appears, so that a colour of a few pixels costs a few sixels.
    std::vector<std::uint8_t> sixels(registers.colors.size() * std::size_t(w));
    std::vector<std::pair<int, int>> extent(registers.colors.size(), std::pair{w, -1});
    std::vector<int> column(static_cast<std::size_t>(w));  // each screen column's frame column
    for (int x = 0; x < w; ++x) column[std::size_t(x)] = (x0 + x) / s - fx0;
    for (int top = 0; top < h; top += 6) {
        const int rows = std::min(6, h - top);
        for (int r = 0; r < rows; ++r) {
            const int* line = &regOf[std::size_t((y0 + top + r) / s - fy0) * fw];
            const auto bit = static_cast<std::uint8_t>(1 << r);
            for (int x = 0; x < w; ++x) {
                const int reg = line[column[std::size_t(x)]];
                sixels[std::size_t(reg) * w + x] |= bit;
                auto& e = extent[std::size_t(reg)];
                if (x < e.first) e.first = x;
                if (x > e.second) e.second = x;
            }
        }
        bool first = true;
        for (std::size_t reg = 0; reg < extent.size(); ++reg) {
            const auto [from, to] = extent[reg];
            if (to < 0) continue;
            if (!first) out += '$';
            first = false;
            out += '#' + std::to_string(reg);
            std::uint8_t* row = &sixels[reg * w];
            char run = '?';
            int count = from;
            for (int x = from; x <= to; ++x) {
                const char sixel = static_cast<char>('?' + row[x]);
                row[x] = 0;
                if (sixel == run) {
                    ++count;
                } else {
                    appendRun(out, run, count);
                    run = sixel;
                    count = 1;
                }
            }
            appendRun(out, run, count);
            extent[reg] = {w, -1};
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
