// The console the prompt and DOS programs share, and ANSI.SYS's escapes in console output.
#include <string>

#include "cpu_fixture.h"
#include "pc/cpu/dos_console.h"

namespace cpu_test {

namespace {

std::string rowText(const pc::DosConsole& c, int row) {
    std::string line;
    for (int col = 0; col < c.columns; ++col) line.push_back(static_cast<char>(c.cell(row, col)));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

std::string lineText(const std::vector<std::uint16_t>& cells) {
    pc::DosConsole one;
    std::copy(cells.begin(), cells.end(), one.cells.begin());
    return rowText(one, 0);
}

struct ConsoleTest : CpuTest {
    pc::DosConsole console;

    pc::DosProgramResult runOnConsole(const std::string& path, std::string_view tail = "") {
        pc::DosProgramOptions options;
        options.console = &console;
        return run(path, tail, options);
    }
};

TEST_F(ConsoleTest, AProgramStartsWhereThePromptLeftTheConsoleAndItsOutputStays) {
    assemble("hello", "HELLO.COM");
    console.show("Type EXIT to return to the desktop.\n\nC:\\>HELLO one\n");
    ASSERT_TRUE(runOnConsole("C:\\HELLO.COM", " one").ok());
    // The program saw the prompt's screen, 25 rows of it, and wrote under the line typed.
    auto lines = terminal.lines();
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[2], "C:\\>HELLO one");
    EXPECT_EQ(lines[3], "Hello from DOS");
    EXPECT_EQ(lines[4], " one|");
    // What it wrote stays in the console, and the prompt goes on under it.
    EXPECT_EQ(console.cursorRow, 5);
    EXPECT_EQ(console.cursorColumn, 0);
    console.show("\nC:\\>HELLO\n");
    EXPECT_EQ(rowText(console, 3), "Hello from DOS");
    EXPECT_EQ(rowText(console, 6), "C:\\>HELLO");
    ASSERT_TRUE(runOnConsole("C:\\HELLO.COM").ok());
    EXPECT_EQ(terminal.lines()[4], " one|");
    EXPECT_EQ(terminal.lines()[7], "Hello from DOS");
    EXPECT_EQ(console.scrolledOff, 0u);
}

TEST_F(ConsoleTest, LinesAProgramScrollsOffTheTopAreKeptForTheTerminal) {
    assemble("hello", "HELLO.COM");
    for (int i = 0; i < 25; ++i) console.show("line " + std::to_string(i) + "\n");
    ASSERT_EQ(console.cursorRow, 24);
    ASSERT_EQ(rowText(console, 0), "line 1");
    ASSERT_TRUE(runOnConsole("C:\\HELLO.COM").ok());
    ASSERT_EQ(console.scrolledOff, 2u);
    ASSERT_EQ(console.scrolledLines.size(), 2u);
    EXPECT_EQ(lineText(console.scrolledLines[0]), "line 1");
    EXPECT_EQ(lineText(console.scrolledLines[1]), "line 2");
    EXPECT_EQ(rowText(console, 22), "Hello from DOS");
    EXPECT_EQ(rowText(console, 23), "|");
    EXPECT_EQ(console.cursorRow, 24);
}

TEST_F(ConsoleTest, TheEightByEightFontGivesFiftyRowsOrFortyThreeOn350Lines) {
    assemble("fontrows", "FONTROWS.COM");
    for (auto [tail, rows] : {std::pair{"", 50}, std::pair{" 350", 43}}) {
        console.clear();
        console.show("C:\\>FONTROWS\n");
        ASSERT_TRUE(runOnConsole("C:\\FONTROWS.COM", tail).ok()) << tail;
        EXPECT_EQ(terminal.lines().size(), static_cast<std::size_t>(rows)) << tail;
        // The console keeps the rows the program left, as DOS's prompt does.
        EXPECT_EQ(console.rows, rows) << tail;
    }
    EXPECT_EQ(rowText(console, 0), "") << "the mode set for 350 lines cleared the screen";
}

struct Escapes {
    const char* what;
    std::string tail;  // after the blank that follows the program's name
    int row;           // the row whose text is checked
    std::string text;
    int column;  // whose attribute is checked
    std::uint8_t attribute;
    int cursorRow, cursorColumn;
};

// Each case starts on "0123456789" and "abcdefghij" with the cursor at the start of row 2,
// whose first cell is a yellow blank on blue.
const Escapes Cases[] = {
    {"H places the cursor", "\x1b[1;4HX", 0, "012X456789", 3, 0x07, 0, 4},
    {"f too, home by default", "\x1b[fY", 0, "Y123456789", 0, 0x07, 0, 1},
    {"moves stop at the edges", "\x1b[5A\x1b[3CZ", 0, "012Z456789", 3, 0x07, 0, 4},
    {"down and back", "\x1b[1;9H\x1b[B\x1b[2DQ", 1, "abcdefQhij", 6, 0x07, 1, 7},
    {"save and restore", "\x1b[1;2H\x1b[s\x1b[2;5H\x1b[uS", 0, "0S23456789", 1, 0x07, 0, 2},
    {"K erases to the end of the line", "\x1b[1;5H\x1b[K", 0, "0123", 4, 0x07, 0, 4},
    {"2J clears and homes", "\x1b[2J", 1, "", 0, 0x07, 0, 0},
    {"bright red", "\x1b[1;31mR", 2, "R", 0, 0x0C, 2, 1},
    {"brown on blue, blinking", "\x1b[44;33;5mB", 2, "B", 0, 0x96, 2, 1},
    {"reverse", "\x1b[32m\x1b[7mV", 2, "V", 0, 0x70, 2, 1},
    // DOSBox takes no notice of 8; ANSI.SYS documents it as hidden.
    {"hidden", "\x1b[44m\x1b[8mH", 2, "H", 0, 0x11, 2, 1},
    {"0 is normal again", "\x1b[1;32m\x1b[0mN", 2, "N", 0, 0x07, 2, 1},
    {"before any escape a character keeps its cell's colours", "K", 2, "K", 0, 0x1E, 2, 1},
    {"modes and key reassignment do nothing", "\x1b[=7h\x1b[0;68;\"dir\";13pW", 2, "W", 0, 0x07, 2,
     1},
    {"an escape that starts no sequence is a character", "\x1bxA", 2, "\x1bxA", 0, 0x1E, 2, 3},
    {"6n answers with typed keys", "\x1b[6n", 2, "", 0, 0x1E, 2, 0},
};

TEST_F(ConsoleTest, AnsiEscapesMoveEraseAndColour) {
    assemble("contail", "CONTAIL.COM");
    for (const Escapes& k : Cases) {
        console.clear();
        console.show("0123456789\nabcdefghij\n");
        console.cells[2 * 80] = 0x1E20;
        ASSERT_TRUE(runOnConsole("C:\\CONTAIL.COM", " " + k.tail).ok()) << k.what;
        EXPECT_EQ(rowText(console, k.row), k.text) << k.what;
        EXPECT_EQ(console.cell(k.row, k.column) >> 8, k.attribute) << k.what;
        EXPECT_EQ(console.cursorRow, k.cursorRow) << k.what;
        EXPECT_EQ(console.cursorColumn, k.cursorColumn) << k.what;
    }
    // The answer to 6n waits in the keyboard buffer, as if typed: ESC [ row ; column R, Enter.
    std::string typed;
    for (auto key : machine->bios().pendingKeys()) typed.push_back(static_cast<char>(key & 0xFF));
    EXPECT_EQ(typed, "\x1b[03;01R\r");
}

TEST_F(ConsoleTest, WithAnsiOffEscapesAreShownAsCharacters) {
    pc::MachineConfig config = machine->config();
    config.dosAnsi = false;
    machine = std::make_unique<pc::Machine>(std::move(config));
    ASSERT_EQ(machine->dos().setCurrentDrive(2), pc::DosError::None);
    assemble("contail", "CONTAIL.COM");
    ASSERT_TRUE(runOnConsole("C:\\CONTAIL.COM", " \x1b[1mZ").ok());
    EXPECT_EQ(rowText(console, 0), "\x1b[1mZ");
    EXPECT_EQ(console.cell(0, 4) >> 8, 0x07);
    EXPECT_EQ(console.cursorColumn, 5);
}

}  // namespace

}  // namespace cpu_test
