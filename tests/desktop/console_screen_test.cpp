// The console a DOS program leaves, written back to the terminal's own screen.
#include "desktop/console_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A console whose rows show the lines given, with the cursor on the row after them.
pc::DosConsole consoleShowing(const std::vector<std::string>& lines) {
    pc::DosConsole c;
    for (const auto& line : lines) c.show(line + "\n");
    return c;
}

void putText(pc::DosConsole& c, int row, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        c.cells[static_cast<std::size_t>(row * c.columns) + i] =
            static_cast<std::uint16_t>(0x0700 | static_cast<unsigned char>(text[i]));
}

}  // namespace

TEST(DosScreen, TheConsoleWrittenBackTouchesOnlyTheLinesTheProgramChanged) {
    const pc::DosConsole before = consoleShowing({"older line", "C:\\>TWO"});
    // Two lines at the cursor: written there, nothing above it is rewritten.
    pc::DosConsole after = before;
    putText(after, 2, "first line");
    putText(after, 3, "second line");
    after.cursorRow = 4;
    std::string replay = desktop::consoleReplay(before, after);
    EXPECT_EQ(replay.find("\x1b[2A"), std::string::npos) << "moved up over the prompt's lines";
    EXPECT_NE(replay.find("first line\x1b[0m\x1b[K\r\nsecond line"), std::string::npos);
    EXPECT_EQ(replay.find("older line"), std::string::npos);
    EXPECT_TRUE(replay.ends_with("\n\r")) << "the cursor goes to the start of the next line";

    // A program that scrolled: the lines that scrolled off are on the terminal already as
    // they were, so only the new ones at the bottom are written.
    std::vector<std::string> full;
    for (int i = 0; i < 25; ++i) full.push_back("line " + std::to_string(i));
    const pc::DosConsole bottom = consoleShowing(full);
    after = bottom;
    for (int r = 0; r < 2; ++r) after.keepScrolled(std::span(after.cells).subspan(r * 80u, 80u));
    std::copy(after.cells.begin() + 160, after.cells.end(), after.cells.begin());
    std::fill(after.cells.end() - 160, after.cells.end(), std::uint16_t{0x0720});
    putText(after, 22, "new one");
    putText(after, 23, "new two");
    after.cursorRow = 24;
    replay = desktop::consoleReplay(bottom, after);
    EXPECT_EQ(replay, "\r\rnew one\x1b[0m\x1b[K\r\nnew two\x1b[0m\x1b[K\n\r");

    // A cleared screen is rewritten from its top.
    after = before;
    std::fill(after.cells.begin(), after.cells.end(), std::uint16_t{0x0720});
    putText(after, 0, "cleared");
    after.cursorRow = 1;
    replay = desktop::consoleReplay(before, after);
    EXPECT_TRUE(replay.starts_with("\r\x1b[2A\rcleared")) << replay;
}
