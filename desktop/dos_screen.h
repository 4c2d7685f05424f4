#pragma once
// A DOS program's screen and keyboard on one of our front ends: its text screen (80 x 25 or
// 80 x 50 of video memory) drawn through the same frame encoder as the desktop, its cursor
// as a reversed cell, and the terminal's keys turned into the scan code and character words
// a PC keyboard puts in the BIOS buffer; and the console it leaves, written back to the
// terminal's own screen.

#include <chrono>
#include <optional>
#include <string>

#include "pc/cpu/dos_console.h"
#include "pc/cpu/terminal.h"
#include "term/frontend.h"
#include "term/tty_frontend.h"

namespace desktop {

class FrontEndDosScreen final : public pc::DosProgramTerminal {
  public:
    explicit FrontEndDosScreen(term::FrontEnd& frontEnd) : fe_(frontEnd) {}

    void show(const pc::DosTextScreen& screen) override;
    std::optional<pc::DosTerminalEvent> poll(std::chrono::milliseconds wait) override;

    // Where a program's row lands: a 25-row screen sits in the middle of the 50 rows.
    static int topRowFor(int programRows);

  private:
    term::FrontEnd& fe_;
    int top_ = 0;
};

// The terminal the program was started from, taken over while the program runs. Its own
// screen (the one the prompt writes to, with its scrollback) showed the console with the
// cursor on the console's cursor row; when the program ends the console it left is written
// there, so that its output stays where the prompt goes on.
class TtyDosScreen final : public pc::DosProgramTerminal {
  public:
    explicit TtyDosScreen(pc::DosConsole& console);
    ~TtyDosScreen() override;
    TtyDosScreen(const TtyDosScreen&) = delete;
    TtyDosScreen& operator=(const TtyDosScreen&) = delete;
    void show(const pc::DosTextScreen& screen) override { screen_->show(screen); }
    std::optional<pc::DosTerminalEvent> poll(std::chrono::milliseconds wait) override {
        return screen_->poll(wait);
    }

  private:
    pc::DosConsole& console_;
    pc::DosConsole before_;
    std::optional<term::TtyFrontEnd> tty_;
    std::optional<FrontEndDosScreen> screen_;
};

// The bytes that bring a terminal's own screen from the console `before` (its cursor row on
// the terminal's cursor line, the rows above it on the lines above) to the console `after`
// a program left: the lines it scrolled off first, then the rows that changed, each with its
// colours, and the cursor where the program left it. What leaves the terminal's top goes to
// its scrollback.
std::string consoleReplay(const pc::DosConsole& before, const pc::DosConsole& after);

// The BIOS keyboard word (scan code high, character low) for a key from the terminal, or
// none for a key a PC keyboard has no code for.
std::optional<std::uint16_t> biosKeyOf(const term::KeyEvent& key);

}  // namespace desktop
