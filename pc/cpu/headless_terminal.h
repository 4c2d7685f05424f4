#pragma once
// A terminal with no one at it: keys queued beforehand, the console output and the last
// screen kept. Once the keys are used up, a program waiting for input sees the terminal
// closed instead of waiting forever.

#include <deque>
#include <string>
#include <vector>

#include "pc/cpu/terminal.h"

namespace pc {

class HeadlessDosTerminal final : public DosProgramTerminal {
  public:
    HeadlessDosTerminal() = default;
    // Each character becomes a keystroke with the scan code a PC keyboard gives it.
    void type(std::string_view text);
    void push(DosTerminalEvent event) { events_.push_back(event); }

    void show(const DosTextScreen& screen) override;
    std::optional<DosTerminalEvent> poll(std::chrono::milliseconds wait) override;
    void consoleOutput(std::string_view bytes) override { console_.append(bytes); }

    const std::string& console() const { return console_; }
    // The last screen shown, one line per row with trailing blanks cut.
    std::vector<std::string> lines() const;
    std::uint16_t cell(int row, int column) const;
    int shows() const { return shows_; }
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }

  private:
    std::deque<DosTerminalEvent> events_;
    std::string console_;
    std::vector<std::uint16_t> cells_;
    int columns_ = 80;
    int rows_ = 0;
    int cursorRow_ = 0;
    int cursorColumn_ = 0;
    int shows_ = 0;
};

// The scan code a PC keyboard sends with a printable character or control code.
std::uint8_t scanCodeOf(char c);

}  // namespace pc
