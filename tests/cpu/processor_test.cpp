// The processor as programs for a 386-class PC test it, each program run twice: as a person
// runs it (no instruction limit, runs ended by the clock) and as the tests run the corpus
// (instructions counted against a limit).
#include "pc/cpu/processor.h"

#include "cpu_fixture.h"

namespace cpu_test {

namespace {

struct ProcessorCase {
    std::string program;
    std::string tail;
    std::string console;
    std::string failure;  // empty: the program ends by itself with code 0
};

const ProcessorCase Cases[] = {
    {"cpuid", "", "flags 7202\r\ncpuid GenuineIntel\r\nwraps\r\n", ""},
    {"faults", "", "div ok aam ok idiv16 ok ud2 ok \r\nend", ""},
    {"faults", " x", "div ok aam ok idiv16 ok ud2 ok \r\n", "Divide overflow"},
    // The engine fails on this itself, and where in the program it was is lost: it ends the
    // program as DOS's handler would, the program's own handler notwithstanding.
    {"faults", " y", "div ok aam ok idiv16 ok ud2 ok \r\n", "Divide overflow"},
    // Engines that died on these once: an invalid opcode, and a breakpoint that never hits.
    {"faults", " l", "div ok aam ok idiv16 ok ud2 ok \r\nlock ok end", ""},
    {"faults", " d", "div ok aam ok idiv16 ok ud2 ok \r\nend", ""},
    {"reload", "", "OPAB\r\n", ""},
    {"pagecode", "", "ABCDEFGHI\r\n", ""},
    {"fpu", "", "x87 ok\r\n", ""},
    {"rate", "", "fast\r\n", ""},
    {"chips", "", "retrace timer counts\r\n", ""},
    {"beyond", "", "",
     "The program used memory beyond the first megabyte, which the processor refuses"},
};

}  // namespace

TEST_F(CpuTest, ProgramsSeeA386ClassProcessorWithAndWithoutCounting) {
    c.write("ONE.BIN",
            "\xB0"
            "A\xC3");
    c.write("TWO.BIN",
            "\xB0"
            "B\xC3");
    for (const auto& k : Cases) assemble(k.program, k.program + ".COM");
    for (std::uint64_t limit : {std::uint64_t{0}, std::uint64_t{50'000'000}}) {
        for (const auto& k : Cases) {
            std::string what = k.program + k.tail + (limit ? " counted" : " clocked");
            pc::HeadlessDosTerminal t;
            pc::DosProgramOptions options;
            options.instructionLimit = limit;
            auto r = pc::RunDosProgram(*machine, "C:\\" + k.program + ".COM", k.tail, t, options);
            EXPECT_EQ(t.console(), k.console) << what;
            EXPECT_EQ(r.failure, k.failure) << what;
            if (k.failure.empty()) {
                EXPECT_EQ(r.exitCode, std::optional<std::uint8_t>(0)) << what;
            }
            EXPECT_EQ(r.instructions == 0, limit == 0) << what;
        }
    }
}

}  // namespace cpu_test

namespace cpu_test {

// A HLT the engine runs just as the slice's clock runs out is still a halt: the next run
// must not go on past it as if the program had been interrupted there.
TEST(ProcessorRuns, AHaltAsTheSliceEndsIsAHalt) {
    pc::cpu::Processor cpu;
    cpu.memory()[0x10000] = 0xF4;
    for (int i = 0; i < 3000; ++i) {
        auto& r = cpu.regs();
        r.R_CS = 0x1000;
        r.R_EIP = 0;
        auto stop = cpu.run(0, std::chrono::microseconds(i % 20));
        if (r.R_IP != 0) {
            ASSERT_EQ(stop, pc::cpu::RunStop::Halted) << "run " << i << " went past the HLT";
        }
    }
}

}  // namespace cpu_test
