#pragma once
// The one text console that the command interpreter's prompt and the DOS programs it runs
// share, as it stands between programs: the cells of its screen, its cursor, its mode and
// rows. A program starts on it where the prompt left it and leaves its last screen in it; the
// prompt's own output is taken in as the terminal shows it, so the two never disagree about
// what is where. The lines a program scrolls off the top are kept for the terminal's own
// screen, which shows them above the console (and in its scrollback) once the program ends.

#include <cstdint>
#include <deque>
#include <span>
#include <string_view>
#include <vector>

#include "pc/cpu/ansi_escapes.h"

namespace pc {

class DosConsole {
  public:
    DosConsole() { clear(); }

    std::uint8_t mode = 3;  // the BIOS video mode, a text mode
    int columns = 80;
    int rows = 25;
    std::vector<std::uint16_t> cells;  // rows x columns; low byte character, high attribute
    int cursorRow = 0;
    int cursorColumn = 0;
    // Lines that scrolled off the top while the last program ran: how many, and the last
    // KeptLines of them, oldest first.
    std::uint64_t scrolledOff = 0;
    std::deque<std::vector<std::uint16_t>> scrolledLines;
    static constexpr std::size_t KeptLines = 1000;

    // Blank in 80 x 25, the cursor at the top left: nothing on it is known any more (a host
    // program had the terminal, which shows its output where the console would be).
    void clear();
    // Text written to the terminal by the interpreter, taken in as a terminal shows it: tab
    // stops every 8 columns, a line wrapped only when the next character comes, CR LF for a
    // line end, and ANSI escapes.
    void show(std::string_view text);
    // A line about to scroll off the top of a program's screen.
    void keepScrolled(std::span<const std::uint16_t> line);
    std::uint16_t cell(int row, int column) const;

  private:
    class Surface;
    AnsiEscapes escapes_;
    bool wrapPending_ = false;
};

}  // namespace pc
