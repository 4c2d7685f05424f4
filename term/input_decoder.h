#pragma once
// Decodes the bytes a terminal sends into key and mouse events: UTF-8 text as code page 437,
// control keys, CSI and SS3 key sequences with modifiers (xterm and rxvt forms), the keypad
// in application mode, and mouse reports in SGR and X10 form. A lone Escape is told from the
// start of a sequence by time: held bytes wait until the caller says they have expired.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "term/input.h"

namespace term {

class InputDecoder {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    // How long the start of a sequence waits for the rest before it counts as typed keys.
    static constexpr std::chrono::milliseconds EscapeTimeout{50};
    // The second left press on the same cell within this interval is a double click.
    static constexpr std::chrono::milliseconds DoubleClickInterval{400};

    // Bytes as read, with the time they arrived (mouse presses are timed by it).
    void feed(std::string_view bytes, TimePoint now);
    // The next complete event; nothing while the buffer is empty or holds an unfinished
    // sequence. Mouse rows and columns are the terminal's, 0-based.
    std::optional<InputEvent> next();
    // An unfinished sequence is held (the caller waits EscapeTimeout from heldSince()).
    bool holding() const { return !buffer_.empty(); }
    TimePoint heldSince() const { return heldSince_; }
    // Takes the held bytes as they stand: a lone ESC is the Escape key, ESC and a character
    // is Alt with it, a broken sequence is dropped.
    void expire();

  private:
    enum class Result { Event, Skip, Incomplete };
    Result decode(std::optional<InputEvent>& event, std::size_t& used);
    Result decodeEscape(std::optional<InputEvent>& event, std::size_t& used);
    // `at` is where the sequence's ESC sits in the buffer.
    Result decodeCsi(std::size_t at, std::optional<InputEvent>& event, std::size_t& used);
    Result decodeSs3(std::size_t at, std::optional<InputEvent>& event, std::size_t& used);
    Result decodePlain(std::size_t at, std::optional<InputEvent>& event, std::size_t& used);
    Result decodeX10Mouse(std::size_t at, std::optional<InputEvent>& event, std::size_t& used);
    std::optional<InputEvent> mouseEvent(int code, int col, int row, bool release);

    std::string buffer_;
    TimePoint now_{};
    TimePoint heldSince_{};
    bool expired_ = false;
    MouseButton x10Held_ = MouseButton::None;
    int lastClickRow_ = -1;
    int lastClickCol_ = -1;
    int lastClicks_ = 0;
    TimePoint lastClickTime_{};
};

}  // namespace term
