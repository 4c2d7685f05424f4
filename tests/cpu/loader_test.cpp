#include "pc/cpu/loader.h"

#include <string>
#include <vector>

#include "cpu_fixture.h"

namespace cpu_test {

namespace {

// An MZ header of `pages` pages with `relocs` relocations at 1Ch, padded to `size` bytes.
std::vector<std::uint8_t> exe(std::uint16_t lastPage, std::uint16_t pages, std::uint16_t relocs,
                              std::uint16_t headerParas, std::uint16_t minAlloc, std::size_t size) {
    std::vector<std::uint8_t> f(size, 0x90);
    auto put = [&f](std::size_t at, std::uint16_t v) {
        if (at + 1 < f.size()) {
            f[at] = static_cast<std::uint8_t>(v);
            f[at + 1] = static_cast<std::uint8_t>(v >> 8);
        }
    };
    if (f.size() >= 2) {
        f[0] = 'M';
        f[1] = 'Z';
    }
    put(2, lastPage);
    put(4, pages);
    put(6, relocs);
    put(8, headerParas);
    put(0x0A, minAlloc);
    put(0x0C, 0xFFFF);
    put(0x18, 0x1C);
    for (std::size_t i = 0; i < relocs && 0x1C + i * 4 + 3 < f.size(); ++i) {
        put(0x1C + i * 4, 0);
        put(0x1E + i * 4, 0);
    }
    return f;
}

}  // namespace

TEST_F(CpuTest, DamagedOrOversizedProgramsAreRefusedWithOneLine) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        std::string failure;
    } cases[] = {
        {"EMPTY.COM", {}, "The program file is empty"},
        {"BIG.COM", std::vector<std::uint8_t>(70000, 0x90), "Program too big to fit in memory"},
        {"SHORT.EXE",
         {'M', 'Z', 1, 0, 1, 0},
         "The program file is damaged: its .EXE header is cut short"},
        {"NOSIZE.EXE", exe(0, 0, 0, 2, 0, 64),
         "The program file is damaged: its .EXE header gives no valid size"},
        {"HEADER.EXE", exe(0, 1, 0, 40, 0, 512),
         "The program file is damaged: its .EXE header gives no valid size"},
        {"CUT.EXE", exe(0, 8, 0, 2, 0, 512),
         "The program file is damaged: it is shorter than its .EXE header says"},
        {"RELOC.EXE", exe(0, 1, 200, 2, 0, 512),
         "The program file is damaged: its relocation table runs past the end"},
        {"HUGE.EXE", exe(0, 1, 0, 2, 0xF000, 512), "Program too big to fit in memory"},
        // Sized from the header before the file is read, its last-page count not believed.
        {"PAGES.EXE", exe(0x454B, 0x4E52, 0, 2, 0, 512), "Program too big to fit in memory"},
    };
    for (const auto& k : cases) {
        c.write(k.name, std::string(k.file.begin(), k.file.end()));
        auto r = run(std::string("C:\\") + k.name);
        EXPECT_FALSE(r.ok()) << k.name;
        EXPECT_EQ(r.failure, k.failure) << k.name;
    }
}

TEST(Loader, ARelocationOutsideTheProgramIsRefused) {
    auto f = exe(0, 1, 1, 2, 0, 512);
    f[0x1E] = 0x00;  // segment FFFFh: far past the block
    f[0x1F] = 0xF0;
    auto plan = pc::cpu::planLoad(f);
    ASSERT_TRUE(std::holds_alternative<pc::cpu::LoadPlan>(plan));
    pc::cpu::Processor cpu;
    pc::cpu::MemoryArena arena(cpu, 0x100, 0x2000);
    // A small arena, so the block ends well before the relocation's target.
    auto& p = std::get<pc::cpu::LoadPlan>(plan);
    p.maxExtra = 0;
    auto placed = pc::cpu::placeProgram(cpu, arena, f, p);
    ASSERT_TRUE(std::holds_alternative<std::string>(placed));
    EXPECT_EQ(std::get<std::string>(placed),
              "The program file is damaged: a relocation points outside the program");
}

TEST(Loader, ComTakesTheLargestBlockAndExeItsMaximum) {
    pc::cpu::Processor cpu;
    pc::cpu::MemoryArena arena(cpu, 0x100, 0xA000);
    std::vector<std::uint8_t> com(100, 0xC3);
    auto placed =
        pc::cpu::placeProgram(cpu, arena, com, std::get<pc::cpu::LoadPlan>(pc::cpu::planLoad(com)));
    auto& p = std::get<pc::cpu::LoadedProgram>(placed);
    EXPECT_EQ(p.psp, 0x101);
    EXPECT_EQ(p.memoryEnd, 0xA000);
    EXPECT_EQ(p.ip, 0x100);
    EXPECT_EQ(p.sp, 0xFFFE);
    EXPECT_EQ(cpu.read16(pc::cpu::Processor::linear(p.ss, p.sp)), 0);
    EXPECT_EQ(arena.largestFree(), 0);
}

}  // namespace cpu_test
