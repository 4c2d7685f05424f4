#pragma once
// The escapes of DOS's ANSI.SYS in console output: ESC [ parameters and a final letter move
// the cursor (H and f to a place, A B C D by steps, s and u save and restore it), erase the
// screen (2J, which also homes the cursor) or the line (K), set the colours (m: 0 normal, 1
// bright, 5 blink, 7 black on grey, 8 hidden, 30-37 and 40-47 the ANSI colours) and report the
// cursor as typed keys (6n). Other sequences, screen modes and key reassignments among them,
// are taken in and do nothing. A character is written with the colours set once a sequence
// has been seen, as the console does with ANSI.SYS loaded; before that it keeps the colours
// of the cell it lands on.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// A text screen the escapes act on: its size, its cursor (0-based) and the teletype.
class AnsiScreen {
  public:
    virtual ~AnsiScreen() = default;
    virtual int screenColumns() const = 0;
    virtual int screenRows() const = 0;
    virtual int cursorRow() const = 0;
    virtual int cursorColumn() const = 0;
    virtual void moveCursor(int row, int column) = 0;
    // A character or control code as the teletype writes it, with an attribute when given.
    virtual void put(std::uint8_t ch, std::optional<std::uint8_t> attribute) = 0;
    // Blanks the columns from..to (inclusive) of a row with the attribute.
    virtual void blank(int row, int fromColumn, int toColumn, std::uint8_t attribute) = 0;
    // The answer to a status request, as if typed.
    virtual void answer(std::string_view keys) { (void)keys; }
};

class AnsiEscapes {
  public:
    void write(std::uint8_t byte, AnsiScreen& screen);
    void write(std::string_view bytes, AnsiScreen& screen) {
        for (char c : bytes) write(static_cast<std::uint8_t>(c), screen);
    }
    std::uint8_t attribute() const { return attribute_; }

  private:
    enum class State : std::uint8_t { Text, Escape, Sequence, Quoted };
    void perform(char final, AnsiScreen& screen);
    void colours(int parameter);
    int parameter(std::size_t index, int otherwise) const;

    State state_ = State::Text;
    std::string parameters_;
    std::uint8_t attribute_ = 0x07;
    bool coloured_ = false;  // a sequence has been seen: characters take the attribute
    std::optional<std::pair<int, int>> saved_;
};

}  // namespace pc
