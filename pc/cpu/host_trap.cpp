#include "pc/cpu/host_trap.h"

#include <csetjmp>
#include <csignal>
#include <iterator>

namespace pc::cpu {

namespace {

thread_local sigjmp_buf* escape = nullptr;
thread_local int trapped = 0;
thread_local int hooks = 0;
constexpr int Signals[] = {SIGFPE};
// The handlers the guard stands in front of (the terminal's restore among them).
thread_local struct sigaction* previous = nullptr;

void onTrap(int signal) {
    if (escape != nullptr && hooks == 0) {
        trapped = signal;
        siglongjmp(*escape, 1);
    }
    // Not raised by a guarded run: what would have happened without the guard, the
    // terminal's restore included.
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        if (Signals[i] == signal && previous != nullptr) sigaction(signal, &previous[i], nullptr);
    if (previous == nullptr) std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

int RunGuarded(const std::function<void()>& run) {
    struct sigaction act {};
    act.sa_handler = onTrap;
    sigemptyset(&act.sa_mask);
    struct sigaction old[std::size(Signals)] = {};
    for (std::size_t i = 0; i < std::size(Signals); ++i) sigaction(Signals[i], &act, &old[i]);
    previous = old;
    sigjmp_buf here;
    int result = 0;
    if (sigsetjmp(here, 1) == 0) {
        escape = &here;
        run();
    } else {
        result = trapped;
        hooks = 0;
    }
    escape = nullptr;
    previous = nullptr;
    for (std::size_t i = 0; i < std::size(Signals); ++i) sigaction(Signals[i], &old[i], nullptr);
    return result;
}

InHook::InHook() {
    ++hooks;
}

InHook::~InHook() {
    --hooks;
}

}  // namespace pc::cpu
