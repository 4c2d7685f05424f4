/*
 * Stands in for a person at the screen by replaying a queue of events and keeping what the program
 * displays. Typed text is turned into key events with scan codes, and poll hands these out in
 * order. Each screen shown replaces the one before it, while console output only grows.
 */
#include "pc/cpu/headless_terminal.h"

#include <array>

namespace pc {

// A key's code is its row's first code plus its place in the row. 'G' is found at place 4 of the
// third shifted row, becomes 'g', and gives 0x1E + 4 = 0x22. A character on none of the keys gives
// 0.
std::uint8_t scanCodeOf(char c) {
    static constexpr std::string_view rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`",
                                                "zxcvbnm,./"};
    static constexpr std::array<std::uint8_t, 4> firsts = {0x02, 0x10, 0x1E, 0x2C};
    switch (c) {
        case '\r':
            return 0x1C;
        case '\n':
            return 0x1C;
        case '\x1b':
            return 0x01;
        case '\b':
            return 0x0E;
        case '\t':
            return 0x0F;
        case ' ':
            return 0x39;
        case '\\':
        case '|':
            return 0x2B;
        default:
            break;
    }
    // The same keys with Shift, row by row.
    static constexpr std::string_view shiftedRows[] = {"!@#$%^&*()_+", "QWERTYUIOP{}",
                                                       "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
    char lower = c;
    for (std::size_t r = 0; r < 4; ++r) {
        if (auto p = shiftedRows[r].find(c); p != std::string_view::npos) lower = rows[r][p];
    }
    // Control codes 1 to 26 use their letter's key: Ctrl+C is 3, so 'c', so 0x2C + 2 = 0x2E.
    // Backspace, Tab, LF and CR were already answered by the switch.
    if (c >= 1 && c <= 26) lower = static_cast<char>('a' + c - 1);
    for (std::size_t r = 0; r < 4; ++r) {
        if (auto p = rows[r].find(lower); p != std::string_view::npos) {
            return static_cast<std::uint8_t>(firsts[r] + p);
        }
    }
    return 0;
}

void HeadlessDosTerminal::type(std::string_view text) {
    for (char c : text) {
        if (c == '\n') c = '\r';
        // Scan code in the high byte, character in the low one: 'A' becomes 0x1E41.
        auto key = static_cast<std::uint16_t>(scanCodeOf(c) << 8 | static_cast<unsigned char>(c));
        events_.push_back({DosTerminalEvent::Kind::Key, key});
    }
}

void HeadlessDosTerminal::show(const DosTextScreen& screen) {
    // The cells are copied because the screen only lends a view of them.
    cells_.assign(screen.cells.begin(), screen.cells.end());
    columns_ = screen.columns;
    rows_ = screen.rows;
    cursorRow_ = screen.cursorRow;
    cursorColumn_ = screen.cursorColumn;
    ++shows_;
}

std::optional<DosTerminalEvent> HeadlessDosTerminal::poll(std::chrono::milliseconds wait) {
    if (events_.empty()) {
        // A poll that may wait would never be answered, so it reports the terminal closed; one
        // with no wait just finds nothing.
        if (wait.count() > 0) return DosTerminalEvent{DosTerminalEvent::Kind::Closed};
        return std::nullopt;
    }
    auto e = events_.front();
    events_.pop_front();
    return e;
}

std::vector<std::string> HeadlessDosTerminal::lines() const {
    std::vector<std::string> out;
    for (int r = 0; r < rows_; ++r) {
        std::string line;
        // The low byte of a cell is the character; the attribute above it is dropped.
        for (int c = 0; c < columns_; ++c) line.push_back(static_cast<char>(cell(r, c) & 0xFF));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\0')) line.pop_back();
        out.push_back(line);
    }
    return out;
}

std::uint16_t HeadlessDosTerminal::cell(int row, int column) const {
    auto i = static_cast<std::size_t>(row * columns_ + column);
    return i < cells_.size() ? cells_[i] : std::uint16_t{0};
}

}  // namespace pc
