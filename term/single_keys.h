#pragma once
// Standard input read one key at a time, without echo, while a SingleKeys lives; the terminal
// is given back as it was. Nothing changes where standard input is no terminal.

#include <termios.h>

namespace term {

class SingleKeys {
  public:
    // With interruptKey, Ctrl+C still interrupts; else it is read as a key. Ctrl+\ and Ctrl+Z
    // are keys either way, never a quit or a suspend.
    explicit SingleKeys(bool interruptKey);
    ~SingleKeys();
    SingleKeys(const SingleKeys&) = delete;
    SingleKeys& operator=(const SingleKeys&) = delete;

    // Whether the terminal was switched (standard input is a terminal that took the modes).
    bool active() const { return active_; }

  private:
    termios saved_{};
    bool active_ = false;
};

}  // namespace term
