#pragma once
// Random real-mode instruction sequences and their run on the machine's processor and on
// libx86emu from the same registers and memory: what the differential test and its fuzz
// target share. The choices come from a source of small numbers (a seeded generator, or the
// fuzzer's bytes).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "x86emu_judge.h"

namespace pc::cpu {
class Processor;
}

namespace cpu_test {

// A number below n.
using Pick = std::function<std::uint8_t(unsigned n)>;

inline constexpr std::uint16_t CodeSegment = 0x1000, DataSegment = 0x2000;

struct Sequence {
    std::vector<std::uint8_t> code;
    std::uint32_t defined;  // the status flags the last writer of each left defined

    Sequence();
    void flags(std::uint32_t set, std::uint32_t undefined = 0);
};

// One random instruction appended to s.
void AppendInstruction(const Pick& pick, Sequence& s);

// Registers to start from, with the bases of memory operands and the stack well inside the
// data segment; 32-bit words from `word`.
JudgeRegisters RandomStart(const std::function<std::uint32_t()>& word);

// Runs s (ended by HLT) over `memory` on both from `start`; empty when they agree on the
// registers, the flags s leaves defined and the data segment, else what differs.
std::string Disagreement(pc::cpu::Processor& cpu, const Sequence& s,
                         const std::vector<std::uint8_t>& memory, const JudgeRegisters& start);

std::string Hex(const std::vector<std::uint8_t>& bytes);

}  // namespace cpu_test
