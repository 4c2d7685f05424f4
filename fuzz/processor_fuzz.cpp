// Fuzz target: any bytes as real-mode code and the registers it starts with, run on the
// machine's processor with every interrupt and fault going through a vector table of IRETs
// and the timer's interrupt raised between runs. Nothing the code does may reach the host
// as a signal or a sanitizer report: divide errors, invalid opcodes, wild jumps, stack
// wrap-around, self-modifying code, 32-bit offsets past the first megabyte. The engine is
// kept from input to input, as one session runs program after program.
//
// Left out: the one instruction Unicorn 2.1.4 itself fails on (a 32-bit IDIV overflow),
// which the processor survives only by abandoning the engine, tens of MB each time
// (tests/cpu/processor_test.cpp runs it); inputs holding a 32-bit F7 group instruction are
// skipped.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "pc/cpu/processor.h"

namespace {

constexpr std::uint16_t CodeSegment = 0x1000;
constexpr std::uint16_t RomSegment = 0xE000;

pc::cpu::Processor& processor() {
    static pc::cpu::Processor cpu;
    static bool ready = [] {
        cpu.countInstructions(true);
        cpu.setInterruptHook([](std::uint8_t, bool) { return false; });
        cpu.setPorts([](std::uint16_t p) { return static_cast<std::uint8_t>(p); },
                     [](std::uint16_t, std::uint8_t) {});
        return true;
    }();
    (void)ready;
    return cpu;
}

std::uint32_t word(const std::uint8_t* data, std::size_t size, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4 && at + i < size; ++i)
        v |= std::uint32_t{data[at + i]} << (8 * i);
    return v;
}

}  // namespace

bool engineFailsOn(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i + 1 < size; ++i) {
        if (data[i] == 0x66 && data[i + 1] == 0xF7) return true;
    }
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (engineFailsOn(data, size)) return -1;
    auto& cpu = processor();
    auto memory = cpu.memory();
    std::fill(memory.begin(), memory.end(), std::uint8_t{0});
    for (unsigned v = 0; v < 256; ++v) {
        cpu.write16(v * 4, static_cast<std::uint16_t>(v));
        cpu.write16(v * 4 + 2, RomSegment);
        cpu.write8(pc::cpu::Processor::linear(RomSegment, static_cast<std::uint16_t>(v)), 0xCF);
    }
    // The first 32 bytes set the registers; the rest is the code, also copied over the stack
    // segment so that returns and jumps there land on it too.
    constexpr std::size_t Header = 32;
    auto code = size > Header ? std::min<std::size_t>(size - Header, 0x10000) : 0;
    std::memcpy(memory.data() + CodeSegment * 16, data + std::min(size, Header), code);
    std::memcpy(memory.data() + 0x20000, data + std::min(size, Header), code);
    auto& r = cpu.regs();
    r.R_EAX = word(data, size, 0);
    r.R_EBX = word(data, size, 4);
    r.R_ECX = word(data, size, 8);
    r.R_EDX = word(data, size, 12);
    r.R_ESI = word(data, size, 16);
    r.R_EDI = word(data, size, 20);
    r.R_EBP = word(data, size, 24);
    r.R_ESP = word(data, size, 28) & 0xFFFF;
    r.R_EIP = 0;
    r.R_FLG = pc::cpu::F_ALWAYS_ON | pc::cpu::F_IF;
    r.R_CS = r.R_DS = r.R_ES = CodeSegment;
    r.R_SS = 0x2000;
    r.R_FS = r.R_GS = 0;
    for (int slice = 0; slice < 4; ++slice) {
        auto stop = cpu.run(20'000, std::chrono::microseconds(3000));
        if (stop == pc::cpu::RunStop::Fault) break;
        if (r.R_FLG & pc::cpu::F_IF) cpu.raise(0x08);
    }
    return 0;
}
