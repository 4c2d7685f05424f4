#pragma once
// A DOS program's screen and keyboard on one of our front ends: its text screen (80 x 25 or
// 80 x 50 of video memory) drawn through the same frame encoder as the desktop, its cursor
// as a reversed cell, and the terminal's keys turned into the scan code and character words
// a PC keyboard puts in the BIOS buffer.

#include <chrono>
#include <optional>

#include "pc/cpu/terminal.h"
#include "term/frontend.h"

namespace desktop {

class FrontEndDosScreen final : public pc::DosProgramTerminal {
  public:
    explicit FrontEndDosScreen(term::FrontEnd& frontEnd) : fe_(frontEnd) {}

    void show(const pc::DosTextScreen& screen) override;
    std::optional<pc::DosTerminalEvent> poll(std::chrono::milliseconds wait) override;

    // Where a program's row lands: a 25-row screen sits in the middle of the 50 rows.
    static int topRowFor(int programRows);
    // The row of the 80 x 50 screen the program's first row is on now.
    int topRow() const { return top_; }

  private:
    term::FrontEnd& fe_;
    int top_ = 0;
};

// The BIOS keyboard word (scan code high, character low) for a key from the terminal, or
// none for a key a PC keyboard has no code for.
std::optional<std::uint16_t> biosKeyOf(const term::KeyEvent& key);

}  // namespace desktop
