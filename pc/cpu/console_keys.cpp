// Console input through the program's own keyboard hook. DOS's console driver takes each key
// with INT 16h, so a program that hooked INT 16h sees every key a DOS read takes. When the
// vector is hooked, the read waiting for a key is given up, the processor is sent through
// DOS's ROM code that calls INT 16h, and the key comes back here (INT FFh) for the same
// request to be served again; a line read keeps what it has between keys. No emulator call
// is nested inside another.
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
    return std::nullopt;
}

void Session::startKeyCall(const CpuState& entry) {
    keyEntry_ = entry;
    cpu.restore(entry);
    cpu.setSegment(Segment::Cs, RomSegment);
    cpu.regs().R_EIP = KeyStub;
}

void Session::keyAnswered() {
    if (!keyEntry_) return;  // a stray INT FFh: nothing asked
    hookedKey_ = cpu.regs().R_AX;
    CpuState entry = *keyEntry_;
    keyEntry_.reset();
    cpu.restore(entry);
    serveInt21();
}

}  // namespace pc::cpu
