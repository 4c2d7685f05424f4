// Ctrl+C typed at console input that checks for it. DOS echoes "^C", gives up the request
// and calls INT 23h with the caller's registers as they were at its INT 21h. DOS's own
// handler ends the running program only: its parent resumes and sees exit type 1 in 4Dh,
// and only the first program of a run, having no parent, ends the run. A program's own
// handler returns by IRET to have the request made again, or by RETF with the carry set
// to be ended as DOS's handler would.
#include "pc/cpu/session.h"

namespace pc::cpu {

void Session::controlC() {
    consoleWrite("^C\r\n");
    pendingBreak_ = true;
}

void Session::endByControlC() {
    if (parents_.empty()) {
        refuse("Stopped by Ctrl+C");
    } else {
        endProcess(0, ExitType::CtrlC);
    }
}

void Session::startBreak(const CpuState& entry) {
    cpu.restore(entry);
    if (isStub(0x23)) return endByControlC();
    // The request's own frame stays under the handler's, so the request made again after
    // an IRET returns to the caller as the first would have.
    breakSp_ = entry.esp & 0xFFFF;
    auto& r = cpu.regs();
    cpu.setSegment(Segment::Cs, RomSegment);
    r.R_EIP = BreakStub;
}

void Session::breakAnswered() {
    if (!breakSp_) return;  // a stray INT FFh: nothing called
    const std::uint32_t expected = *breakSp_;
    breakSp_.reset();
    auto& r = cpu.regs();
    if ((r.R_ESP & 0xFFFF) + 2 == expected) {
        // RETF: the flags the INT pushed are left on the stack, and the carry the handler
        // left says whether to end.
        r.R_SP = static_cast<std::uint16_t>(r.R_SP + 2);
        if (r.R_FLG & 0x0001) return endByControlC();
    }
}

}  // namespace pc::cpu
