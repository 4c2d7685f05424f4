#pragma once
// Owns the terminal's modes while a program draws on it: raw input, the alternate screen, a
// hidden cursor and mouse reporting. Whatever way the program leaves (return, exception,
// any signal that ends it, which is then raised again so the exit status tells the truth),
// the terminal gets its own modes back; SIGPIPE is ignored while the guard is active; Ctrl+Z-style
// stops and SIGCONT hand it over and take it again. One guard may be active in a process at a time.

#include <string_view>

namespace term {

class TerminalGuard {
  public:
    // Signals that reach the wake-up pipe, one byte each.
    static constexpr char WokeResized = 'w';
    static constexpr char WokeContinued = 'c';

    // Takes over the terminal on fd (which stays the caller's to close).
    explicit TerminalGuard(int fd);
    ~TerminalGuard();
    TerminalGuard(const TerminalGuard&) = delete;
    TerminalGuard& operator=(const TerminalGuard&) = delete;

    // Gives the terminal back for another program and takes it again; the signal handlers
    // stay in place throughout.
    void release();
    void reclaim();
    bool holding() const;

    // The read end of the pipe that SIGWINCH and SIGCONT write to, non-blocking.
    int wakeFd() const;

    static std::string_view enterSequence();
    static std::string_view restoreSequence();
};

// Writes all of the bytes, retrying after signals and short writes; false if the terminal
// has gone away.
bool writeAll(int fd, std::string_view bytes);

}  // namespace term
