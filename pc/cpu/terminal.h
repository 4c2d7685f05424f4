#pragma once
// What a DOS program's screen and keyboard go through: the text screen as video memory holds
// it (character and attribute words, CP437), and the keys, mouse and breaks coming back.
// A real terminal encodes the screen for the user; a headless one keeps it for tests.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pc {

struct DosTextScreen {
    int columns = 80;
    int rows = 25;
    std::span<const std::uint16_t> cells;  // rows x columns; low byte character, high attribute
    int cursorRow = 0;
    int cursorColumn = 0;
    bool cursorVisible = true;
};

// A graphics mode's picture: 24-bit pixels at the mode's own resolution (320 x 200 for
// mode 13h), rows top to bottom.
struct DosPicture {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgb;  // width x height x 3
};

struct DosTerminalEvent {
    enum class Kind : std::uint8_t {
        Key,    // key: low byte the character (0 for none), high byte the scan code
        Mouse,  // column, row in text cells; buttons bit 0 left, bit 1 right, bit 2 middle
        Break,  // Ctrl+Break
        Closed  // no more input will ever come
    };
    Kind kind = Kind::Key;
    std::uint16_t key = 0;
    int column = 0;
    int row = 0;
    std::uint8_t buttons = 0;
    // A mouse event over a graphics mode's picture: the pixel of the frame it points at.
    int pictureX = -1;
    int pictureY = -1;
};

class DosProgramTerminal {
  public:
    virtual ~DosProgramTerminal() = default;
    // The screen as it is now; called when it changed, at most about 60 times a second,
    // and once when the program ends.
    virtual void show(const DosTextScreen& screen) = 0;
    // A graphics mode's picture, each time video memory changed, at most at the mode's
    // refresh rate. A show() after pictures means the program is back in text.
    virtual void showPicture(const DosPicture& picture) { (void)picture; }
    // The next event, waiting at most `wait` for one.
    virtual std::optional<DosTerminalEvent> poll(std::chrono::milliseconds wait) = 0;
    // Every byte the program writes to the console device, in order (before it is drawn).
    virtual void consoleOutput(std::string_view bytes) { (void)bytes; }
};

}  // namespace pc
