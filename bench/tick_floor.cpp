// The least any program can pay for a clock on this host: it wakes once a second and writes
// a four-byte change to its terminal, as the desktop's clock does. desktop_tick.py measures
// it beside the desktop so the desktop's own share of a tick can be told from the host's.

#include <poll.h>
#include <unistd.h>

#include <array>
#include <ctime>
#include <string_view>

int main() {
    constexpr std::string_view ready = "\x1b[2Jready";
    if (::write(1, ready.data(), ready.size()) < 0) return 1;
    for (;;) {
        pollfd p{0, POLLIN, 0};
        if (::poll(&p, 1, 1000) != 0) return 0;  // any key ends it
        const std::time_t now = std::time(nullptr);
        const std::array<char, 4> change{'\x1b', '[', 'D', static_cast<char>('0' + now % 10)};
        if (::write(1, change.data(), change.size()) < 0) return 1;
    }
}
