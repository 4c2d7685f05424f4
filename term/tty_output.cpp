#include "term/tty_output.h"

#include <algorithm>
#include <utility>

#include "term/cp437.h"

namespace term {
namespace {

// A relative move beyond this many cells never beats a cursor sequence.
constexpr int MaxWriteThrough = 6;

bool isBlank(std::uint8_t ch) {
    return ch == 0x00 || ch == 0x20 || ch == 0xFF;
}

int swapRedBlue(int c) {
    return ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2);
}

void appendNumber(std::string& out, int n) {
    out += std::to_string(n);
}

// CSI n <final>, with n left out where it is 1.
std::string relative(int n, char final) {
    std::string s = "\x1b[";
    if (n != 1) appendNumber(s, n);
    s.push_back(final);
    return s;
}

std::string down(int n) {
    return n <= 3 ? std::string(static_cast<std::size_t>(n), '\n') : relative(n, 'B');
}

}  // namespace

int ansiForeground(int c) {
    return ((c & 8) ? 90 : 30) + swapRedBlue(c);
}
int ansiBackground(int c) {
    return ((c & 8) ? 100 : 40) + swapRedBlue(c);
}

void FrameEncoder::setOrigin(int row, int col) {
    originRow_ = row;
    originCol_ = col;
    invalidate();
}

void FrameEncoder::invalidate() {
    last_.reset();
}

bool FrameEncoder::differs(int row, int col, const ScreenBuffer& frame) const {
    const Cell& was = last_->at(row, col);
    const Cell& now = frame.at(row, col);
    if (was.ch != now.ch || backOf(was.attr) != backOf(now.attr)) return true;
    // A blank shows no foreground, so a foreground change alone leaves it as it looks.
    return foreOf(was.attr) != foreOf(now.attr) && !isBlank(now.ch);
}

bool FrameEncoder::penFits(const Cell& cell) const {
    if (backOf(cell.attr) != penBack_) return false;
    return isBlank(cell.ch) || foreOf(cell.attr) == penFore_;
}

std::string FrameEncoder::cursorPosition(int row, int col) const {
    std::string s = "\x1b[";
    const int r = originRow_ + row + 1;
    const int c = originCol_ + col + 1;
    if (r != 1 || c != 1) appendNumber(s, r);
    if (c != 1) {
        s.push_back(';');
        appendNumber(s, c);
    }
    s.push_back('H');
    return s;
}

void FrameEncoder::moveTo(std::string& out, int row, int col, const ScreenBuffer& frame) {
    if (cursorRow_ == row && cursorCol_ == col) return;
    std::string best = cursorPosition(row, col);
    if (cursorRow_ >= 0) {
        const int dr = row - cursorRow_;
        const std::string vertical = dr > 0 ? down(dr) : dr < 0 ? relative(-dr, 'A') : "";
        const int toCol = originCol_ + col;
        std::string horizontal = "\r";
        if (toCol > 0) horizontal += relative(toCol, 'C');
        if (cursorCol_ >= 0) {
            const int dc = col - cursorCol_;
            std::string step = dc > 0 ? relative(dc, 'C') : dc < 0 ? relative(-dc, 'D') : "";
            if (dr == 0 && dc > 0 && dc <= MaxWriteThrough) {
                // Rewriting the unchanged cells in between moves the cursor as well.
                std::string through;
                bool fits = true;
                for (int c = cursorCol_; c < col && fits; ++c) {
                    fits = penFits(frame.at(row, c));
                    through += cp437ToUtf8(frame.at(row, c).ch);
                }
                if (fits && through.size() < step.size()) step = through;
            }
            if (step.size() < horizontal.size()) horizontal = step;
        }
        // Horizontal first: a carriage return also settles a cursor left waiting to wrap.
        if (vertical.size() + horizontal.size() < best.size()) {
            best = std::move(horizontal);
            best += vertical;
        }
    }
    out += best;
    cursorRow_ = row;
    cursorCol_ = col;
}

void FrameEncoder::writeCell(std::string& out, int row, int col, const Cell& cell) {
    const int fore = foreOf(cell.attr);
    const int back = backOf(cell.attr);
    const bool needFore = fore != penFore_ && !isBlank(cell.ch);
    const bool needBack = back != penBack_;
    if (needFore || needBack) {
        out += "\x1b[";
        if (needFore) appendNumber(out, ansiForeground(fore));
        if (needFore && needBack) out.push_back(';');
        if (needBack) appendNumber(out, ansiBackground(back));
        out.push_back('m');
        if (needFore) penFore_ = fore;
        penBack_ = back;
    }
    out += cp437ToUtf8(cell.ch);
    cursorRow_ = row;
    // After the last column the terminal may hold the cursor there waiting to wrap, so only
    // a carriage return or an absolute move is trusted next.
    cursorCol_ = col + 1 < ScreenCols ? col + 1 : -1;
}

void FrameEncoder::encodeCells(std::string& out, const ScreenBuffer& frame, int row, int left,
                               int right, bool full) {
    for (int col = left; col < right; ++col) {
        if (!full && !differs(row, col, frame)) continue;
        moveTo(out, row, col, frame);
        writeCell(out, row, col, frame.at(row, col));
    }
}

std::string FrameEncoder::encode(const ScreenBuffer& frame, const Damage& damage) {
    std::string out;
    const bool full = !last_;
    if (full) {
        // Default colours for the clear, so a margin around the screen looks like the terminal.
        out += "\x1b[0m\x1b[2J";
        penFore_ = penBack_ = -1;
        cursorRow_ = cursorCol_ = -1;
    }
    if (full || damage.whole()) {
        for (int row = 0; row < ScreenRows; ++row)
            encodeCells(out, frame, row, 0, ScreenCols, full);
        last_ = frame;
        return out;
    }
    // Row by row, so the cursor moves down the screen even where the areas overlap.
    for (int row = 0; row < ScreenRows; ++row) {
        for (const Area& a : damage.areas()) {
            if (row < a.top || row >= a.top + a.height) continue;
            encodeCells(out, frame, row, a.left, a.left + a.width, false);
            for (int col = a.left; col < a.left + a.width; ++col)
                last_->at(row, col) = frame.at(row, col);
        }
    }
    return out;
}

}  // namespace term
