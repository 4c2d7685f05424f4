#pragma once
// One piece of guest code still reaches the host as a signal in Unicorn 2.1.4: a 32-bit IDIV
// of 8000000000000000h by -1 divides with the host's own IDIV in the engine's helper
// (SIGFPE), where a 386 raises a divide error. (LOCK before CMPS and a breakpoint enabled in
// DR7, which 2.0.1 died on, are an invalid opcode and a breakpoint that never hits there.) A
// run of the engine goes through this guard, which turns that signal, raised on this thread
// inside the engine's own code while the run lasts, into a return with the signal's number;
// the engine is not to be used again. A signal inside one of the machine's hooks is the
// machine's own fault and goes on as it would without the guard.

#include <functional>

namespace pc::cpu {

// Returns 0 when `run` returned by itself, else SIGFPE.
int RunGuarded(const std::function<void()>& run);

// Held by each hook the engine calls, for as long as it runs.
class InHook {
  public:
    InHook();
    ~InHook();
    InHook(const InHook&) = delete;
    InHook& operator=(const InHook&) = delete;
};

}  // namespace pc::cpu
