// Critical errors (INT 24h). A device error inside an INT 21h request goes to the program's
// own handler when it has one: the request fails first, then the processor is sent through
// DOS's ROM code that calls INT 24h with the registers and stack DOS gives the handler, and
// the answer comes back here (INT FFh) to retry the request, fail it, ignore the error or
// end the program. No emulator call is nested inside another.
#include <algorithm>

#include "pc/cpu/session.h"

namespace pc::cpu {

namespace {

constexpr std::uint8_t FailAllowed = 0x08;
constexpr std::uint8_t RetryAllowed = 0x10;
constexpr std::uint8_t IgnoreAllowed = 0x20;

bool movesData(std::uint8_t function) {
    return function == 0x3F || function == 0x40;
}

}  // namespace

void Session::ensureFrame(std::uint8_t vector) {
    if (cpu.servingThroughStub()) return;
    auto& r = cpu.regs();
    cpu.push16(static_cast<std::uint16_t>(r.R_FLG));
    cpu.push16(r.R_CS);
    cpu.push16(r.R_IP);
    cpu.setSegment(Segment::Cs, RomSegment);
    r.R_EIP = static_cast<std::uint16_t>(StubBase + vector * 4 + 2);  // the stub's IRET
    cpu.serveThroughStub(true);
}

CriticalAnswer Session::onDeviceError(const CriticalError& e) {
    // The DOS default (the handler in force outside the program) when the program has none,
    // and Fail for an error inside the handler itself, as DOS does.
    if (isStub(0x24) || !serving21_ || failDeviceErrors || critical_) {
        if (critical_ || failDeviceErrors) return CriticalAnswer::Fail;
        return savedCriticalHandler_ ? savedCriticalHandler_(e) : CriticalAnswer::Fail;
    }
    if (!pendingCritical_) pendingCritical_ = e;
    return CriticalAnswer::Fail;
}

void Session::serveInt21() {
    auto& r = cpu.regs();
    // A handler that left by its own way instead of IRET: DOS forgets the call at the next
    // request above 0Ch, as real DOS leaves its unstable state then.
    if (critical_ && r.R_AH > 0x0C && r.R_AH != 0x30 && r.R_AH != 0x59) critical_.reset();
    CpuState entry = cpu.snapshot();
    if (std::any_of(parents_.begin(), parents_.end(), [](const Parent& p) { return p.loaded; }))
        rememberCall(entry);
    pendingCritical_.reset();
    serving21_ = true;
    int21Dispatch();
    serving21_ = false;
    failDeviceErrors = false;
    if (pendingBreak_) {
        pendingBreak_ = false;
        keyCallOwed_ = false;
        if (!ended_) return startBreak(entry);
    }
    if (keyCallOwed_) {
        keyCallOwed_ = false;
        if (!ended_) return startKeyCall(entry);
    }
    if (pendingCritical_ && !ended_) {
        auto e = *pendingCritical_;
        pendingCritical_.reset();
        startCritical(entry, e);
    }
}

void Session::startCritical(const CpuState& entry, const CriticalError& e) {
    auto& r = cpu.regs();
    auto function = static_cast<std::uint8_t>(entry.eax >> 8);
    std::uint8_t allowed = FailAllowed | RetryAllowed | (movesData(function) ? IgnoreAllowed : 0);
    std::uint8_t area = movesData(function) ? 3 : (function == 0x36 ? 1 : 2);
    critical_ = CriticalCall{entry, cpu.snapshot(), e, function, allowed};
    // The caller's registers at its INT 21h, under the handler's own return frame.
    for (std::uint32_t v : {std::uint32_t{entry.es}, std::uint32_t{entry.ds}, entry.ebp, entry.edi,
                            entry.esi, entry.edx, entry.ecx, entry.ebx, entry.eax}) {
        cpu.push16(static_cast<std::uint16_t>(v));
    }
    bool block = e.drive >= 0;
    r.R_AH =
        static_cast<std::uint8_t>(allowed | area << 1 | (e.writing ? 1 : 0) | (block ? 0 : 0x80));
    r.R_AL = static_cast<std::uint8_t>(block ? e.drive : 0);
    r.R_DI = e.code;
    r.R_SI = DeviceHeader;
    r.R_BP = RomSegment;
    cpu.write16(Processor::linear(RomSegment, DeviceHeader + 4), block ? 0x0000 : 0x8000);
    cpu.setSegment(Segment::Cs, RomSegment);
    r.R_EIP = CriticalStub;
}

void Session::criticalAnswered() {
    if (!critical_) return;  // a stray INT FFh: nothing to answer
    CriticalCall call = *critical_;
    critical_.reset();
    auto answer = static_cast<CriticalAnswer>(cpu.regs().R_AL);
    if (cpu.regs().R_AL > 3) answer = CriticalAnswer::Fail;
    if (answer == CriticalAnswer::Ignore && !(call.allowed & IgnoreAllowed)) {
        answer = CriticalAnswer::Fail;
    }
    if (answer == CriticalAnswer::Retry && !(call.allowed & RetryAllowed)) {
        answer = CriticalAnswer::Fail;
    }
    if (answer == CriticalAnswer::Fail && !(call.allowed & FailAllowed)) {
        answer = CriticalAnswer::Abort;
    }
    switch (answer) {
        case CriticalAnswer::Retry:
            cpu.restore(call.entry);
            serveInt21();
            break;
        case CriticalAnswer::Fail:
            cpu.restore(call.after);
            break;
        case CriticalAnswer::Ignore:
            // Carried on as if it had worked: the whole count moved.
            cpu.restore(call.after);
            cpu.regs().R_AX = static_cast<std::uint16_t>(call.entry.ecx);
            cpu.setCarry(false);
            break;
        case CriticalAnswer::Abort:
            cpu.restore(call.after);
            if (parents_.empty()) {
                refuse("The program ended at a critical error: " + describe(call.error.error));
            } else {
                endProcess(0, ExitType::CriticalError);
            }
            break;
    }
}

}  // namespace pc::cpu
