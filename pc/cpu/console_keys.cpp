// Console input through the program's own keyboard hook. DOS's console driver takes each key
// with INT 16h, so a program that hooked INT 16h sees every key a DOS read takes. When the
// vector is hooked, the read waiting for a key is given up, the processor is sent through
// DOS's ROM code that calls INT 16h, and the key comes back here (INT FFh) for the same
// request to be served again; a line read keeps what it has between keys. The status checks
// (06h, 0Bh) ask it the same way with AH=01h, as DOS's console driver does. No emulator call
// is nested inside another.
#include <utility>

#include "pc/cpu/session.h"

namespace pc::cpu {

std::optional<std::uint16_t> Session::consoleKey() {
    if (hookedKey_) {
        auto k = *hookedKey_;
        hookedKey_.reset();
        return k;
    }
    if (isStub(0x16) || !serving21_) return waitKey();
    keyCallOwed_ = true;
    statusCall_ = false;
    return std::nullopt;
}

std::optional<bool> Session::consoleKeyWaits() {
    // A key already taken from the hook for this request waits to be read.
    if (pendingScan || hookedKey_) return true;
    if (hookedStatus_) return std::exchange(hookedStatus_, std::nullopt);
    if (isStub(0x16) || !serving21_) return peekKey().has_value();
    keyCallOwed_ = true;
    statusCall_ = true;
    return std::nullopt;
}

void Session::startKeyCall(const CpuState& entry) {
    keyEntry_ = entry;
    cpu.restore(entry);
    cpu.setSegment(Segment::Cs, RomSegment);
    cpu.regs().R_EIP = statusCall_ ? KeyStatusStub : KeyStub;
}

void Session::keyAnswered() {
    if (!keyEntry_) return;  // a stray INT FFh: nothing asked
    if (cpu.regs().R_IP == KeyStatusStub + 6)
        hookedStatus_ = (cpu.regs().R_FLG & F_ZF) == 0;
    else
        hookedKey_ = cpu.regs().R_AX;
    CpuState entry = *keyEntry_;
    keyEntry_.reset();
    cpu.restore(entry);
    serveInt21();
}

}  // namespace pc::cpu
