#include "pc/cpu/host_trap.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t seen = 0;
void record(int signal) {
    seen = signal;
}

TEST(HostTrap, ASignalRaisedInsideTheEngineEndsTheRunWithItsNumber) {
    EXPECT_EQ(pc::cpu::RunGuarded([] { std::raise(SIGFPE); }), SIGFPE);
    EXPECT_EQ(pc::cpu::RunGuarded([] {}), 0);
}

// A fault in the machine's own hook is no guest's doing: it must reach the handler that was
// there before the run (the terminal's restore, in the desktop).
TEST(HostTrap, ASignalInTheMachinesOwnHookReachesTheHandlerInstalledBefore) {
    struct sigaction act {};
    struct sigaction old {};
    act.sa_handler = record;
    sigemptyset(&act.sa_mask);
    sigaction(SIGFPE, &act, &old);
    seen = 0;
    int result = pc::cpu::RunGuarded([] {
        pc::cpu::InHook hook;
        std::raise(SIGFPE);
    });
    sigaction(SIGFPE, &old, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(seen, SIGFPE);
}

}  // namespace
