#include "pc/cpu/dos_console.h"

#include <algorithm>

namespace pc {

namespace {
constexpr std::uint16_t Blank = 0x0720;
}  // namespace

// The console as the escapes see it while the prompt's text goes in.
class DosConsole::Surface final : public AnsiScreen {
  public:
    explicit Surface(DosConsole& c) : c_(c) {}
    int screenColumns() const override { return c_.columns; }
    int screenRows() const override { return c_.rows; }
    int cursorRow() const override { return c_.cursorRow; }
    int cursorColumn() const override { return c_.cursorColumn; }
    void moveCursor(int row, int column) override {
        c_.cursorRow = row;
        c_.cursorColumn = column;
        c_.wrapPending_ = false;
    }
    void blank(int row, int from, int to, std::uint8_t attribute) override {
        for (int col = std::max(from, 0); col <= std::min(to, c_.columns - 1); ++col)
            at(row, col) = static_cast<std::uint16_t>(attribute << 8 | ' ');
    }
    void put(std::uint8_t ch, std::optional<std::uint8_t> attribute) override;

  private:
    std::uint16_t& at(int row, int col) {
        return c_.cells[static_cast<std::size_t>(row * c_.columns + col)];
    }
    void lineFeed();
    DosConsole& c_;
};

void DosConsole::Surface::lineFeed() {
    if (c_.cursorRow + 1 < c_.rows) {
        ++c_.cursorRow;
        return;
    }
    std::copy(c_.cells.begin() + c_.columns, c_.cells.end(), c_.cells.begin());
    std::fill(c_.cells.end() - c_.columns, c_.cells.end(), Blank);
}

void DosConsole::Surface::put(std::uint8_t ch, std::optional<std::uint8_t> attribute) {
    switch (ch) {
        case 0x07:
            return;
        case 0x08:
            if (c_.cursorColumn > 0 && !c_.wrapPending_) --c_.cursorColumn;
            c_.wrapPending_ = false;
            return;
        case 0x09:
            c_.cursorColumn = std::min((c_.cursorColumn / 8 + 1) * 8, c_.columns - 1);
            return;
        case 0x0A:
            // The terminal's line discipline makes a line feed CR LF.
            c_.cursorColumn = 0;
            c_.wrapPending_ = false;
            lineFeed();
            return;
        case 0x0D:
            c_.cursorColumn = 0;
            c_.wrapPending_ = false;
            return;
        default:
            break;
    }
    if (c_.wrapPending_) {
        c_.cursorColumn = 0;
        c_.wrapPending_ = false;
        lineFeed();
    }
    at(c_.cursorRow, c_.cursorColumn) =
        static_cast<std::uint16_t>(attribute.value_or(0x07) << 8 | ch);
    if (c_.cursorColumn + 1 < c_.columns)
        ++c_.cursorColumn;
    else
        c_.wrapPending_ = true;
}

void DosConsole::clear() {
    mode = 3;
    columns = 80;
    rows = 25;
    cells.assign(static_cast<std::size_t>(rows * columns), Blank);
    cursorRow = cursorColumn = 0;
    wrapPending_ = false;
    escapes_ = {};
}

void DosConsole::show(std::string_view text) {
    if (cells.size() != static_cast<std::size_t>(rows * columns))
        cells.resize(static_cast<std::size_t>(rows * columns), Blank);
    Surface surface(*this);
    escapes_.write(text, surface);
}

void DosConsole::keepScrolled(std::span<const std::uint16_t> line) {
    ++scrolledOff;
    scrolledLines.emplace_back(line.begin(), line.end());
    if (scrolledLines.size() > KeptLines) scrolledLines.pop_front();
}

std::uint16_t DosConsole::cell(int row, int column) const {
    if (row < 0 || row >= rows || column < 0 || column >= columns) return Blank;
    return cells[static_cast<std::size_t>(row * columns + column)];
}

}  // namespace pc
