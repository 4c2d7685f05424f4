#pragma once
// Unicorn 2.0.1 lets a few pieces of guest code reach the host as a signal: a 32-bit IDIV of
// 8000000000000000h by -1 divides with the host's own IDIV in its helper (SIGFPE); LOCK
// before CMP or CMPS makes its code generator abort (SIGABRT, after a line on standard
// error); a debug breakpoint enabled in DR7 crashes it (SIGSEGV). A 386 raises a divide
// error, an invalid-opcode fault and a debug trap there. A run of the engine goes through
// this guard, which turns such a signal, raised on this thread inside the engine's own code
// while the run lasts, into a return with the signal's number; the engine is not to be used
// again. A signal inside one of the machine's hooks is the machine's own fault and goes on
// as it would without the guard.

#include <functional>

namespace pc::cpu {

// Returns 0 when `run` returned by itself, else SIGFPE, SIGABRT, SIGSEGV or SIGBUS.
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
