// Fuzz target: the machine's processor judged by libx86emu on instruction sequences that the
// fuzzer's bytes choose (tests/cpu/differential_rig.h: the kinds the differential test
// draws at random), from registers and data the bytes give too. Any disagreement on the
// registers, the defined flags or the data segment is a fault; so is a host signal or a
// sanitizer report.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "differential_rig.h"
#include "pc/cpu/processor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static pc::cpu::Processor cpu;
    constexpr std::size_t Header = 36;  // the registers, and the data segment's seed
    if (size <= Header) return -1;
    std::size_t at = 0;
    auto word = [&] {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t{data[at++]} << (8 * i);
        return v;
    };
    auto start = cpu_test::RandomStart(word);
    std::minstd_rand fill(word());
    std::size_t next = Header;
    cpu_test::Pick pick = [&](unsigned n) {
        return static_cast<std::uint8_t>(next < size ? data[next++] % n : 0);
    };
    cpu_test::Sequence s;
    while (next < size && s.code.size() < 512) cpu_test::AppendInstruction(pick, s);
    s.code.push_back(0xF4);  // HLT

    std::vector<std::uint8_t> memory(pc::cpu::MemorySize);
    for (std::uint32_t i = 0; i < 0x10000; ++i) {
        memory[cpu_test::DataSegment * 16 + i] = static_cast<std::uint8_t>(fill());
    }
    std::copy(s.code.begin(), s.code.end(), memory.begin() + cpu_test::CodeSegment * 16);
    auto differs = cpu_test::Disagreement(cpu, s, memory, start);
    if (!differs.empty()) {
        std::fprintf(stderr, "The processor and libx86emu disagree: %s\n%s\n", differs.c_str(),
                     cpu_test::Hex(s.code).c_str());
        std::abort();
    }
    return 0;
}
