#pragma once
// Decodes the bytes a terminal sends into key and mouse events: UTF-8 text as code page 437,
// control keys, CSI and SS3 key sequences with modifiers (xterm and rxvt forms), keys with
// modifiers in xterm's modifyOtherKeys form (CSI 27;m;k~) and the fixed CSI u form (CSI k;m u),
// the keypad in application mode, and mouse reports in SGR and X10 form. A lone Escape is told
// from the start of a sequence by time: held bytes wait until the caller says they have
// expired. Escape and a letter are Alt with it only when one read brought both, as a terminal
// sends them; typed as two keys they stay two keys, however quickly.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "term/input.h"

namespace term {

class InputDecoder {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    // How long the start of a sequence waits for the rest before it counts as typed keys.
    static constexpr std::chrono::milliseconds EscapeTimeout{50};
    // The second left press on the same cell within this interval is a double click.
    static constexpr std::chrono::milliseconds DoubleClickInterval{400};

    // A sequence still unfinished after this many bytes is dropped, and so is the rest of it
    // as it arrives.
    static constexpr std::size_t MaxSequence = 4096;

    // Bytes as one read brought them, with the time they arrived (mouse presses are timed by
    // it).
    void feed(std::string_view bytes, TimePoint now);
    // The next complete event; nothing while the buffer is empty or holds an unfinished
    // sequence. Mouse rows and columns are the terminal's, 0-based.
    std::optional<InputEvent> next();
    // An unfinished sequence is held (the caller waits EscapeTimeout from heldSince()).
    bool holding() const { return start_ < buffer_.size(); }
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
    Result cutShort(std::size_t at, std::optional<InputEvent>& event, std::size_t& used);
    // Drops the sequence up to in_[i] and the rest of it as it comes.
    Result tooLong(std::size_t i, std::size_t& used);
    // Where the scan of the sequence at `at` goes on, having reached `scanned` without its end.
    std::size_t resumeScan(std::size_t at, std::size_t from) const;
    Result waitForMore(std::size_t at, std::size_t scanned);
    std::optional<InputEvent> mouseEvent(int code, int col, int row, bool release);
    // Whether the byte after in_[at] came in a later read than in_[at].
    bool splitAfter(std::size_t at) const;
    // Where in_[i] lies in the whole input.
    std::uint64_t position(std::size_t i) const { return base_ + start_ + i; }

    // Undecoded input is buffer_ from start_; in_ views it while one event is decoded.
    std::string buffer_;
    std::size_t start_ = 0;
    std::string_view in_;
    std::uint64_t base_ = 0;  // where buffer_[0] lies in the whole input
    // Escapes that were the last byte of a read while more was to come: positions in the
    // whole input, oldest first.
    std::vector<std::uint64_t> readEnds_;
    // The unfinished sequence that starts at pendingAt_ holds no final byte before
    // pendingScanned_, so each read is scanned once.
    std::uint64_t pendingAt_ = UINT64_MAX;
    std::uint64_t pendingScanned_ = 0;
    // The tail of a dropped sequence is being read away, up to its final byte.
    bool discarding_ = false;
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
