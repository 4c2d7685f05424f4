#pragma once
// The terminal a DOS program started from the prompt runs on. The terminal's own screen (the
// one the prompt writes to, with its scrollback) shows the console, the cursor on the
// console's cursor row. A program that runs for a while or waits for input is drawn on the
// terminal's alternate screen as the desktop draws DOS screens; one that only writes and
// ends at once never shows there. Either way, when the program ends, what it left is written
// to the terminal's own screen, so that its output stays where the prompt goes on.

#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "desktop/dos_graphics.h"
#include "desktop/dos_screen.h"
#include "pc/cpu/dos_console.h"
#include "term/tty_frontend.h"

namespace desktop {

class TtyDosScreen final : public pc::DosProgramTerminal {
  public:
    // Opens the controlling terminal; throws std::system_error without one.
    explicit TtyDosScreen(pc::DosConsole& console);
    ~TtyDosScreen() override;
    TtyDosScreen(const TtyDosScreen&) = delete;
    TtyDosScreen& operator=(const TtyDosScreen&) = delete;

    void show(const pc::DosTextScreen& screen) override;
    // A graphics program is drawn at once.
    void showPicture(const pc::DosPicture& picture) override {
        if (takeOver(true)) screen_->showPicture(picture);
    }
    std::optional<pc::DosTerminalEvent> poll(std::chrono::milliseconds wait) override;

    // How long a program that neither waits for input nor ends runs before it is drawn.
    static constexpr std::chrono::milliseconds ShowAfter{150};

  private:
    // Takes the terminal over, at once or once the program has run ShowAfter; whether the
    // program's screen is on it.
    bool takeOver(bool now);

    pc::DosConsole& console_;
    pc::DosConsole before_;
    int fd_ = -1;
    termios saved_{};
    bool quiet_ = false;  // typed keys are kept, unechoed, for the program or the prompt
    std::optional<std::chrono::steady_clock::time_point> started_;
    std::vector<std::uint16_t> lastCells_;
    std::optional<pc::DosTextScreen> last_;
    std::optional<term::TtyFrontEnd> tty_;
    std::optional<DosGraphicsScreen> screen_;
};

// The bytes that bring a terminal's own screen from the console `before` (its cursor row on
// the terminal's cursor line, the rows above it on the lines above) to the console `after`
// a program left: the lines it scrolled off first, then its screen, only where they differ
// from what the terminal shows, each with its colours, and the cursor where the program left
// it. What leaves the terminal's top goes to its scrollback.
std::string consoleReplay(const pc::DosConsole& before, const pc::DosConsole& after);

}  // namespace desktop
