#include "pc/cpu/ansi_escapes.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

namespace pc {

namespace {

// A sequence longer than this is no escape a program meant; it is dropped.
constexpr std::size_t MaxParameters = 80;

// ANSI numbers red as bit 0 and blue as bit 2, the BIOS the other way round.
std::uint8_t biosColour(int ansi) {
    return static_cast<std::uint8_t>(((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2));
}

std::vector<std::string_view> split(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        auto semi = text.find(';');
        parts.push_back(text.substr(0, semi));
        if (semi == std::string_view::npos) return parts;
        text.remove_prefix(semi + 1);
    }
}

}  // namespace

int AnsiEscapes::parameter(std::size_t index, int otherwise) const {
    std::string_view text = parameters_;
    if (!text.empty() && (text.front() == '=' || text.front() == '?')) text.remove_prefix(1);
    auto parts = split(text);
    if (index >= parts.size() || parts[index].empty()) return otherwise;
    int value = otherwise;
    auto [end, error] =
        std::from_chars(parts[index].data(), parts[index].data() + parts[index].size(), value);
    return error == std::errc() ? std::min(value, 9999) : otherwise;
}

void AnsiEscapes::write(std::uint8_t byte, AnsiScreen& screen) {
    switch (state_) {
        case State::Text:
            if (byte == 0x1B) {
                state_ = State::Escape;
                return;
            }
            screen.put(byte, coloured_ ? std::optional(attribute_) : std::nullopt);
            return;
        case State::Escape:
            if (byte == '[') {
                parameters_.clear();
                state_ = State::Sequence;
                return;
            }
            // An escape that starts no sequence is a character like any other.
            state_ = State::Text;
            screen.put(0x1B, coloured_ ? std::optional(attribute_) : std::nullopt);
            write(byte, screen);
            return;
        case State::Quoted:
            if (byte == '"') state_ = State::Sequence;
            if (parameters_.size() < MaxParameters) parameters_.push_back(static_cast<char>(byte));
            return;
        case State::Sequence:
            break;
    }
    if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::Text;
        perform(static_cast<char>(byte), screen);
        return;
    }
    if (byte == '"') state_ = State::Quoted;
    if (parameters_.size() >= MaxParameters) {
        state_ = State::Text;
        return;
    }
    parameters_.push_back(static_cast<char>(byte));
}

void AnsiEscapes::perform(char final, AnsiScreen& screen) {
    coloured_ = true;
    const int rows = screen.screenRows(), columns = screen.screenColumns();
    const int row = screen.cursorRow(), column = screen.cursorColumn();
    auto place = [&](int r, int c) {
        screen.moveCursor(std::clamp(r, 0, rows - 1), std::clamp(c, 0, columns - 1));
    };
    const int steps = std::max(parameter(0, 1), 1);
    switch (final) {
        case 'H':
        case 'f':
            place(parameter(0, 1) - 1, parameter(1, 1) - 1);
            break;
        case 'A':
            place(row - steps, column);
            break;
        case 'B':
            place(row + steps, column);
            break;
        case 'C':
            place(row, column + steps);
            break;
        case 'D':
            place(row, column - steps);
            break;
        case 's':
            saved_ = {row, column};
            break;
        case 'u':
            if (saved_) place(saved_->first, saved_->second);
            break;
        case 'J': {
            // 2J is what ANSI.SYS documents, and it homes the cursor; 0 and 1 erase after
            // and before the cursor as other ANSI terminals do.
            const int how = parameter(0, 0);
            for (int r = 0; r < rows; ++r) {
                const bool all = how == 2 || (how == 0 && r > row) || (how == 1 && r < row);
                if (all)
                    screen.blank(r, 0, columns - 1, attribute_);
                else if (r == row && how == 0)
                    screen.blank(r, column, columns - 1, attribute_);
                else if (r == row && how == 1)
                    screen.blank(r, 0, column, attribute_);
            }
            if (how == 2) place(0, 0);
            break;
        }
        case 'K': {
            const int how = parameter(0, 0);
            screen.blank(row, how == 0 ? column : 0, how == 1 ? column : columns - 1, attribute_);
            break;
        }
        case 'm':
            for (std::size_t i = 0; i == 0 || i < split(parameters_).size(); ++i)
                colours(parameter(i, 0));
            break;
        case 'n':
            if (parameter(0, 0) == 6) {
                char report[40];
                std::snprintf(report, sizeof report, "\x1b[%02d;%02dR\r", row + 1, column + 1);
                screen.answer(report);
            }
            break;
        default:
            break;  // screen modes, key reassignment: nothing here
    }
}

void AnsiEscapes::colours(int p) {
    auto& a = attribute_;
    if (p == 0) a = 0x07;
    if (p == 1) a |= 0x08;
    if (p == 5) a |= 0x80;
    if (p == 7) a = 0x70;
    if (p == 8) a = static_cast<std::uint8_t>((a & 0xF8) | ((a >> 4) & 0x07));
    if (p >= 30 && p <= 37) a = static_cast<std::uint8_t>((a & 0xF8) | biosColour(p - 30));
    if (p >= 40 && p <= 47) a = static_cast<std::uint8_t>((a & 0x8F) | biosColour(p - 40) << 4);
}

}  // namespace pc
