// The machine's processor judged by libx86emu: a thousand random real-mode instruction
// sequences (differential_rig.h) run on both from the same registers and memory, and the
// registers, the flags each sequence leaves defined and the data segment must agree.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "differential_rig.h"
#include "pc/cpu/processor.h"

namespace cpu_test {

TEST(Differential, RandomSequencesAgreeWithLibx86emu) {
    std::minstd_rand rng(25);
    Pick pick = [&](unsigned n) { return static_cast<std::uint8_t>(rng() % n); };
    auto word = [&] {
        return static_cast<std::uint32_t>(rng()) ^ static_cast<std::uint32_t>(rng()) << 16;
    };
    pc::cpu::Processor cpu;
    for (int round = 0; round < 1000; ++round) {
        Sequence s;
        for (int i = 0; i < 24; ++i) AppendInstruction(pick, s);
        s.code.push_back(0xF4);  // HLT

        std::vector<std::uint8_t> memory(pc::cpu::MemorySize);
        for (std::uint32_t i = 0; i < 0x10000; ++i) {
            memory[DataSegment * 16 + i] = static_cast<std::uint8_t>(rng());
        }
        std::copy(s.code.begin(), s.code.end(), memory.begin() + CodeSegment * 16);
        auto start = RandomStart(word);
        ASSERT_EQ(Disagreement(cpu, s, memory, start), "")
            << "round " << round << ": " << Hex(s.code);
    }
}

}  // namespace cpu_test
