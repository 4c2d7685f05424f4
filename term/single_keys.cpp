#include "term/single_keys.h"

#include <unistd.h>

namespace term {

SingleKeys::SingleKeys(bool interruptKey) {
    if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios raw = saved_;
    tcflag_t off = ICANON | ECHO;
    if (!interruptKey) off |= ISIG;
    raw.c_lflag &= static_cast<tcflag_t>(~off);
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

SingleKeys::~SingleKeys() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

}  // namespace term
