/*
 * Finds which parts of a picture changed, as few cell rectangles, and writes cursor positions for
 * the encoders. changedRects() first marks each grid cell whose pixels differ, then gathers marked
 * cells into runs along a row and extends a run downwards while the next row has one with the same
 * column and width.
 */
#include "term/image_output.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace term {

std::vector<GridRect> changedRects(const RgbImage& now, std::span<const std::uint8_t> before,
                                   int columns, int rows, const GridSpan& columnSpan,
                                   const GridSpan& rowSpan) {
    // An empty previous frame also differs in length from any frame with pixels, so a first frame
    // comes back whole.
    const bool all = before.size() != now.rgb.size();
    std::vector<std::uint8_t> dirty(std::size_t(columns) * rows, all ? 1 : 0);
    if (!all) {
        std::vector<std::pair<int, int>> xs(columns);
        for (int c = 0; c < columns; ++c) {
            const auto [x0, x1] = columnSpan(c);
            // Spans may reach past the frame; clamping keeps the comparison inside both buffers,
            // and a column wholly outside ends up with width 0 and is never marked.
            xs[c] = {std::clamp(x0, 0, now.width), std::clamp(x1, 0, now.width)};
        }
        for (int r = 0; r < rows; ++r) {
            const auto [top, bottom] = rowSpan(r);
            const int y0 = std::clamp(top, 0, now.height), y1 = std::clamp(bottom, 0, now.height);
            for (int c = 0; c < columns; ++c) {
                const std::size_t width = std::size_t(std::max(0, xs[c].second - xs[c].first)) * 3;
                for (int y = y0; y < y1 && width; ++y) {
                    const std::size_t at = (std::size_t(y) * now.width + xs[c].first) * 3;
                    if (std::memcmp(now.rgb.data() + at, before.data() + at, width) != 0) {
                        dirty[std::size_t(r) * columns + c] = 1;
                        break;
                    }
                }
            }
        }
    }
    std::vector<GridRect> rects;
    std::vector<GridRect> open;  // runs of the previous row that may grow downwards
    for (int r = 0; r < rows; ++r) {
        std::vector<GridRect> runs;
        for (int c = 0; c < columns;) {
            if (!dirty[std::size_t(r) * columns + c]) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < columns && dirty[std::size_t(r) * columns + c]) ++c;
            runs.push_back({start, r, c - start, 1});
        }
        std::vector<GridRect> next;
        for (GridRect run : runs) {
            auto same = std::ranges::find_if(open, [&](const GridRect& o) {
                return o.column == run.column && o.columns == run.columns;
            });
            if (same != open.end()) {
                // The run takes over the open rectangle's top: columns 5 to 7 marked in rows 2 and
                // 3 become one rectangle at row 2, 2 rows high. The erase comes last because it
                // ends the use of same.
                run.row = same->row;
                run.rows = same->rows + 1;
                open.erase(same);
            }
            next.push_back(run);
        }
        // Whatever is still open found no match in this row and is finished.
        rects.insert(rects.end(), open.begin(), open.end());
        open = std::move(next);
    }
    rects.insert(rects.end(), open.begin(), open.end());
    // Rectangles are finished in order of their last row, so they are sorted back to top to
    // bottom, left to right.
    std::ranges::sort(rects, [](const GridRect& a, const GridRect& b) {
        return std::tie(a.row, a.column) < std::tie(b.row, b.column);
    });
    return rects;
}

void appendCursorTo(std::string& out, int row, int column) {
    out += "\x1b[";
    out += std::to_string(row);
    out += ';';
    out += std::to_string(column);
    out += 'H';
}

}  // namespace term
