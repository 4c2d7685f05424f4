#pragma once
// The DOS prompt's line editing: typed characters, Backspace (and the Left arrow) rubbing
// out, Esc abandoning the line, F1 (and the Right arrow) copying one character of the last
// line, F3 copying the rest of it, Enter ending the line. Keys come one byte at a time as a
// terminal sends them, function keys as their escape sequences.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pc::command {

// Escape sequences of the keys the editor knows, as a terminal sends them.
inline constexpr std::string_view KeyF1 = "\x1bOP";
inline constexpr std::string_view KeyF3 = "\x1bOR";

class LineEditor {
  public:
    using KeySource = std::function<std::optional<char>()>;
    using Echo = std::function<void(std::string_view)>;

    // One line, or nullopt when the keys ran out before any was typed. A Ctrl+C key ("\x03")
    // gives an empty line after showing "^C".
    std::optional<std::string> read(const KeySource& key, const Echo& echo);
    const std::string& lastLine() const { return last_; }

  private:
    std::string last_;  // the template F1 and F3 copy from
};

}  // namespace pc::command
