#pragma once
// A small terminal model for checking emitted bytes: it understands exactly the sequences a
// frame may contain (cursor moves, colours, clear, UTF-8 text) and fails on anything else,
// including the wrap that a cell written after the last column would cause.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "term/cp437.h"
#include "term/screen.h"
#include "term/tty_output.h"

namespace vt {

struct Cell {
    std::uint8_t ch = ' ';
    int fore = -1;  // -1 the terminal's default
    int back = -1;
};

class Model {
  public:
    Model(int rows, int cols)
        : rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows * cols)) {}

    // Applies the bytes; a failure names the offending offset.
    void apply(std::string_view bytes);

    const Cell& at(int row, int col) const {
        return cells_[static_cast<std::size_t>(row * cols_ + col)];
    }
    // Whether the region at (top, left) looks like the frame: same glyphs and backgrounds,
    // and the same foreground wherever a glyph shows one. A failure names the first cell.
    ::testing::AssertionResult shows(const term::ScreenBuffer& frame, int top = 0,
                                     int left = 0) const;
    bool defaultOutside(int top, int left) const;

  private:
    void print(std::uint8_t ch);
    void csi(std::string_view params, char final);
    void sgr(int p);

    int rows_;
    int cols_;
    std::vector<Cell> cells_;
    int row_ = 0;
    int col_ = 0;
    bool pendingWrap_ = false;
    int fore_ = -1;
    int back_ = -1;
};

// BIOS colour for an SGR parameter, -1 when it is not a colour.
inline int biosOfSgr(int p, bool fore) {
    for (int c = 0; c < 16; ++c) {
        if ((fore ? term::ansiForeground(c) : term::ansiBackground(c)) == p) return c;
    }
    return -1;
}

inline void Model::print(std::uint8_t ch) {
    if (pendingWrap_) {
        ADD_FAILURE() << "a cell written past the last column would wrap";
        pendingWrap_ = false;
        col_ = 0;
        if (row_ + 1 < rows_) ++row_;
    }
    Cell& c = cells_[static_cast<std::size_t>(row_ * cols_ + col_)];
    c = {ch, fore_, back_};
    if (col_ + 1 == cols_) {
        pendingWrap_ = true;
    } else {
        ++col_;
    }
}

inline void Model::sgr(int p) {
    if (p == 0) {
        fore_ = back_ = -1;
    } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) {
        fore_ = biosOfSgr(p, true);
    } else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) {
        back_ = biosOfSgr(p, false);
    } else {
        ADD_FAILURE() << "unexpected SGR " << p;
    }
}

inline void Model::csi(std::string_view params, char final) {
    std::vector<int> ps;
    std::vector<bool> given;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = params.find(';', start);
        const std::string_view part = params.substr(start, end - start);
        given.push_back(!part.empty());
        ps.push_back(part.empty() ? 0 : std::stoi(std::string(part)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    auto arg = [&](std::size_t i, int dflt) { return i < ps.size() && given[i] ? ps[i] : dflt; };
    const int n = std::max(1, arg(0, 1));
    pendingWrap_ = false;
    switch (final) {
        case 'H':
            row_ = std::clamp(arg(0, 1), 1, rows_) - 1;
            col_ = std::clamp(arg(1, 1), 1, cols_) - 1;
            break;
        case 'A':
            row_ = std::max(0, row_ - n);
            break;
        case 'B':
            row_ = std::min(rows_ - 1, row_ + n);
            break;
        case 'C':
            col_ = std::min(cols_ - 1, col_ + n);
            break;
        case 'D':
            col_ = std::max(0, col_ - n);
            break;
        case 'J':
            EXPECT_EQ(arg(0, 0), 2) << "only a whole-screen clear is expected";
            for (auto& c : cells_) c = {' ', fore_, back_};
            break;
        case 'm':
            for (std::size_t i = 0; i < ps.size(); ++i) sgr(given[i] ? ps[i] : 0);
            break;
        default:
            ADD_FAILURE() << "unexpected CSI final " << final;
    }
}

inline void Model::apply(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (b == 0x1b) {
            ASSERT_LT(i + 1, bytes.size()) << "escape at the end, offset " << i;
            ASSERT_EQ(bytes[i + 1], '[') << "only CSI expected, offset " << i;
            std::size_t j = i + 2;
            while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';'))
                ++j;
            ASSERT_LT(j, bytes.size()) << "unfinished CSI at offset " << i;
            csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
            i = j + 1;
        } else if (b == '\r') {
            col_ = 0;
            pendingWrap_ = false;
            ++i;
        } else if (b == '\n') {
            ASSERT_LT(row_ + 1, rows_) << "a line feed at the bottom would scroll, offset " << i;
            ++row_;
            ++i;
        } else {
            ASSERT_GE(b, 0x20) << "unexpected control byte at offset " << i;
            char32_t cp = b;
            std::size_t len = 1;
            if (b >= 0x80) {
                len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
                cp = b & (0xFF >> (len + 1));
                for (std::size_t k = 1; k < len; ++k) {
                    cp = (cp << 6) | (static_cast<std::uint8_t>(bytes[i + k]) & 0x3F);
                }
            }
            const auto ch = term::unicodeToCp437(cp);
            ASSERT_TRUE(ch.has_value()) << "glyph outside code page 437 at offset " << i;
            print(*ch);
            i += len;
        }
    }
}

inline ::testing::AssertionResult Model::shows(const term::ScreenBuffer& frame, int top,
                                               int left) const {
    for (int r = 0; r < term::ScreenRows; ++r) {
        for (int c = 0; c < term::ScreenCols; ++c) {
            const term::Cell& want = frame.at(r, c);
            const Cell& got = at(top + r, left + c);
            const bool blank = term::cp437ToUnicode(want.ch) == U' ' || want.ch == 0xFF;
            const bool same = term::cp437ToUnicode(want.ch) == term::cp437ToUnicode(got.ch) &&
                              term::backOf(want.attr) == got.back &&
                              (blank || term::foreOf(want.attr) == got.fore);
            if (!same) {
                return ::testing::AssertionFailure()
                       << "cell (" << r << "," << c << ") shows char " << int(got.ch) << " fore "
                       << got.fore << " back " << got.back << ", frame has char " << int(want.ch)
                       << " attr " << int(want.attr);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

inline bool Model::defaultOutside(int top, int left) const {
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < cols_; ++c) {
            const bool inside =
                r >= top && r < top + term::ScreenRows && c >= left && c < left + term::ScreenCols;
            if (!inside && (at(r, c).back != -1 || at(r, c).ch != ' ')) return false;
        }
    }
    return true;
}

}  // namespace vt
