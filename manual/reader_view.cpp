#include <algorithm>
#include <array>

#include "manual/reader.h"

namespace manual {
namespace {

constexpr std::array<std::string_view, 16> HelpLines = {
    "Keys of the manual reader",
    "",
    "PgDn  PgUp     next page, previous page",
    "Down  Up       one line down, one line up",
    "mouse wheel    three lines down or up",
    "Home  End      start, end of the manual",
    "F              find a text; case does not matter",
    "R              repeat the last search",
    "P              print the screen or the whole manual,",
    "               to the printer or to a file",
    "F1             this help",
    "Esc            quit",
    "",
    "A search starts at the line after the top line and",
    "goes on from the start when it reaches the end.",
    "Press any key to go back to the manual.",
};

// Code-page-437 single-line box characters.
constexpr std::uint8_t BoxTopLeft = 0xDA, BoxTopRight = 0xBF, BoxBottomLeft = 0xC0,
                       BoxBottomRight = 0xD9, BoxHorizontal = 0xC4, BoxVertical = 0xB3;

void putText(term::ScreenBuffer& screen, int row, int col, std::string_view text,
             std::uint8_t attr) {
    for (char c : text) {
        if (!screen.contains(row, col)) return;
        screen.at(row, col++) = {static_cast<std::uint8_t>(c), attr};
    }
}

void fillRow(term::ScreenBuffer& screen, int row, std::uint8_t attr) {
    for (int col = 0; col < term::ScreenCols; ++col) screen.at(row, col) = {' ', attr};
}

// A long entry keeps its end, where the typing happens, in view.
std::string tailThatFits(std::string text) {
    const auto room = static_cast<std::size_t>(term::ScreenCols);
    return text.size() > room ? text.substr(text.size() - room) : text;
}

}  // namespace

void Reader::render(term::ScreenBuffer& screen) const {
    fillRow(screen, 0, colours_.header);
    putText(screen, 0, 0, document_.header(), colours_.header);
    renderBody(screen);
    renderStatus(screen);
    if (mode_ == Mode::Help) renderHelp(screen);
}

void Reader::renderBody(term::ScreenBuffer& screen) const {
    const auto body = document_.body();
    for (int row = 0; row < PageRows; ++row) {
        const int line = top_ + row;
        fillRow(screen, row + 1, colours_.text);
        if (line >= static_cast<int>(body.size())) continue;
        const std::string& text = body[static_cast<std::size_t>(line)];
        putText(screen, row + 1, 0, text, colours_.text);
        if (match_ != line || lastSearch_.empty()) continue;
        const std::size_t length = lastSearch_.size();
        for (std::size_t at = findIgnoringCase(text, lastSearch_); at != std::string::npos;
             at = findIgnoringCase(text, lastSearch_, at + length)) {
            for (std::size_t col = at; col < at + length && col < term::ScreenCols; ++col) {
                screen.at(row + 1, static_cast<int>(col)).attr = colours_.match;
            }
        }
    }
}

std::string Reader::statusText() const {
    switch (mode_) {
        case Mode::FindPrompt:
            return tailThatFits("Find: " + prompt_ + "_");
        case Mode::PrintWhat:
            return "Print what?  S = the screen   D = the whole manual   Esc = cancel";
        case Mode::PrintWhere:
            return "Print to?  P = the printer   F = a file   Esc = cancel";
        case Mode::FileNamePrompt:
            return tailThatFits("Print to file (name): " + prompt_ + "_");
        case Mode::Overwrite:
            return tailThatFits(pendingFile_ + " exists. Overwrite it? (Y/N)");
        case Mode::Help:
        case Mode::Reading:
            break;
    }
    if (!message_.empty()) return message_;
    const int count = static_cast<int>(document_.body().size());
    const int last = std::min(count, top_ + PageRows);
    std::string keys = " F1 Help   F Find   R Repeat   P Print   Esc Quit";
    const std::string where = "Lines " + std::to_string(top_ + 2) + "-" + std::to_string(last + 1) +
                              " of " + std::to_string(count + 1) + " ";
    const auto room = static_cast<std::size_t>(term::ScreenCols);
    if (keys.size() + where.size() < room) keys.append(room - keys.size() - where.size(), ' ');
    return keys + where;
}

void Reader::renderStatus(term::ScreenBuffer& screen) const {
    const int row = term::ScreenRows - 1;
    fillRow(screen, row, colours_.status);
    putText(screen, row, 0, statusText(), colours_.status);
}

void Reader::renderHelp(term::ScreenBuffer& screen) const {
    constexpr int Width = 58;
    constexpr int Height = static_cast<int>(HelpLines.size()) + 4;
    constexpr int Top = (term::ScreenRows - Height) / 2;
    constexpr int Left = (term::ScreenCols - Width) / 2;
    const std::uint8_t attr = colours_.help;
    for (int row = Top; row < Top + Height; ++row) {
        for (int col = Left; col < Left + Width; ++col) {
            const bool topOrBottom = row == Top || row == Top + Height - 1;
            const bool side = col == Left || col == Left + Width - 1;
            std::uint8_t ch = ' ';
            if (topOrBottom && side) {
                ch = row == Top ? (col == Left ? BoxTopLeft : BoxTopRight)
                                : (col == Left ? BoxBottomLeft : BoxBottomRight);
            } else if (topOrBottom) {
                ch = BoxHorizontal;
            } else if (side) {
                ch = BoxVertical;
            }
            screen.at(row, col) = {ch, attr};
        }
    }
    for (std::size_t i = 0; i < HelpLines.size(); ++i) {
        putText(screen, Top + 2 + static_cast<int>(i), Left + 3, HelpLines[i], attr);
    }
}

}  // namespace manual
