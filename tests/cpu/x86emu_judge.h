#pragma once
// libx86emu, the processor's judge: runs real-mode code over a megabyte the caller owns, from
// the given registers until HLT or a number of instructions, and gives the registers back.
// Kept apart from the machine's processor, whose register names its header would redefine.

#include <cstdint>
#include <span>

namespace cpu_test {

struct JudgeRegisters {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0, esp = 0;
    std::uint32_t eip = 0, flags = 0;
    std::uint16_t cs = 0, ds = 0, es = 0, ss = 0;
};

JudgeRegisters JudgeRun(std::span<std::uint8_t> memory, const JudgeRegisters& start,
                        std::uint64_t maxInstructions);

}  // namespace cpu_test
