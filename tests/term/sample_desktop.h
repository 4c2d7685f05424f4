/*
 * Paints a fixed, busy screen into a ScreenBuffer, to serve as a realistic frame. desktop() fills
 * the background, then draws each window before its contents, and relies on later writes covering
 * earlier ones. Only the highlighted list row depends on its argument, so two frames with
 * different selections differ in two list rows at most. No state is kept between calls.
 */
#pragma once
// A desktop like the real one, for byte budgets: the shaded fill on red and a handful of
// framed windows with titles, text, lists and buttons.

#include <string_view>

#include "term/screen.h"

namespace sample {

inline void putText(term::ScreenBuffer& s, int row, int col, std::string_view text,
                    std::uint8_t attr) {
    for (const char c : text) {
        // Cells off the screen are skipped while the column still advances, so text is clipped and
        // not shifted.
        if (s.contains(row, col)) s.at(row, col) = {static_cast<std::uint8_t>(c), attr};
        ++col;
    }
}

// Only the title is clipped; the rectangle itself must lie wholly on the screen.
inline void window(term::ScreenBuffer& s, int top, int left, int height, int width,
                   std::string_view title, int fore, int back) {
    const auto attr = term::makeAttr(fore, back);
    for (int r = top; r < top + height; ++r) {
        for (int c = left; c < left + width; ++c) s.at(r, c) = {' ', attr};
    }
    // The edges overlap at the corners, so the order matters: the corner pieces go last or the
    // side lines would cover them.
    for (int c = left; c < left + width; ++c) {
        s.at(top, c) = {0xCD, attr};
        s.at(top + height - 1, c) = {0xCD, attr};
    }
    for (int r = top; r < top + height; ++r) {
        s.at(r, left) = {0xBA, attr};
        s.at(r, left + width - 1) = {0xBA, attr};
    }
    s.at(top, left) = {0xC9, attr};
    s.at(top, left + width - 1) = {0xBB, attr};
    s.at(top + height - 1, left) = {0xC8, attr};
    s.at(top + height - 1, left + width - 1) = {0xBC, attr};
    // Centres the title: 13 characters in a window 38 wide at column 1 start at 1 + 25 / 2 = 13,
    // and the odd cell is left over on the right.
    putText(s, top, left + (width - static_cast<int>(title.size())) / 2, title,
            term::makeAttr(15, 1));
}

inline void button(term::ScreenBuffer& s, int row, int col, std::string_view caption) {
    putText(s, row, col, caption, term::makeAttr(11, 1));
    // Captions start with a space, so this is the first letter, shown in a colour of its own.
    s.at(row, col + 1).attr = term::makeAttr(14, 1);
}

// The list whose selection the benches move: rows 4 to 19, columns 3 to 18.
inline constexpr int ListTop = 4;
inline constexpr int ListLeft = 3;
inline constexpr int ListWidth = 16;
inline constexpr int ListRows = 16;

inline void listRow(term::ScreenBuffer& s, int i, bool selected) {
    static constexpr std::string_view Names[] = {"COMMAND.COM", "AUTOEXEC.BAT", "CONFIG.SYS",
                                                 "ZELDESK.EXE", "TELE.DAT",     "DATES.DAT"};
    std::string_view name = Names[i % 6];
    const auto attr = selected ? term::makeAttr(15, 1) : term::makeAttr(0, 7);
    for (int c = 0; c < ListWidth; ++c) {
        // Blanks fill the row to its full width, so that the selection bar does not end with the
        // name.
        const auto ch = c < static_cast<int>(name.size()) ? name[static_cast<std::size_t>(c)] : ' ';
        s.at(ListTop + i, ListLeft + c) = {static_cast<std::uint8_t>(ch), attr};
    }
}

inline term::ScreenBuffer desktop(int selected = 0) {
    term::ScreenBuffer s;
    s.fill({0xB0, term::makeAttr(7, 4)});
    window(s, 1, 1, 24, 38, "Control Panel", 0, 7);
    for (int i = 0; i < ListRows; ++i) listRow(s, i, i == selected);
    button(s, 21, 4, " Quit ");
    button(s, 21, 14, " Format ");
    button(s, 21, 26, " Telephone ");
    window(s, 1, 54, 6, 24, "Clock", 14, 0);
    putText(s, 3, 60, "12:34:56 PM", term::makeAttr(14, 0));
    window(s, 27, 44, 21, 34, "December 2026", 0, 3);
    for (int week = 0; week < 6; ++week) {
        for (int day = 0; day < 7; ++day) {
            // Day 1 falls in the third column: week 0, day 2 gives 1, and week 4, day 4 gives 31.
            // Cells outside 1 to 31 stay blank.
            const int n = week * 7 + day - 1;
            if (n < 1 || n > 31) continue;
            const char text[] = {static_cast<char>(n >= 10 ? '0' + n / 10 : ' '),
                                 static_cast<char>('0' + n % 10), '\0'};
            putText(s, 30 + week * 2, 47 + day * 4, text, term::makeAttr(0, 3));
        }
    }
    window(s, 30, 2, 12, 36, "Message Pad", 15, 5);
    putText(s, 32, 4, "Back in ten minutes.", term::makeAttr(15, 5));
    button(s, 39, 4, " Screen Blank ");
    return s;
}

}  // namespace sample
