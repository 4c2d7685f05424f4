#include "shell/launch_routines.h"

#include <gtest/gtest.h>

#include "shell/tick_delay.h"
#include "support/scripted_clock.h"
#include "support/temp_directory.h"

namespace {

using namespace std::chrono_literals;

std::vector<std::uint16_t> bufferWords(const pc::BiosDataArea& bios) {
    std::vector<std::uint16_t> words;
    for (std::uint16_t at = pc::KeyboardBufferStart; at < pc::KeyboardBufferEnd; at += 2) {
        words.push_back(bios.readWord(at));
    }
    return words;
}

TEST(StuffKeys, TheRestartCommandFillsEightWordsFromTheStart) {
    pc::ScriptedClock clock;
    pc::BiosDataArea bios(clock);
    bios.pushKey('q');
    bios.popKey();
    bios.pushKey('w');  // leftovers that the call discards
    StuffKeys(bios, "ZEL.BAT\r");
    EXPECT_EQ(bios.readWord(pc::KeyboardHead), 0x001E);
    EXPECT_EQ(bios.readWord(pc::KeyboardTail), 0x002E);
    std::vector<std::uint16_t> expected = {'Z', 'E', 'L', '.', 'B', 'A', 'T', 13};
    EXPECT_EQ(bios.pendingKeys(), expected);
}

TEST(StuffKeys, ExtendedKeysAndLongStrings) {
    struct Case {
        std::string keys;
        std::vector<std::uint16_t> expected;
    } cases[] = {
        {std::string("A\0\x3B"
                     "B",
                     4),
         {'A', 0x3B00, 'B'}},  // F1 between two letters
        {std::string("\0\x48", 2), {0x4800}},
        {std::string("X\0", 2), {'X'}},  // a zero with no scan code after it is dropped
        {"ABCDEFGHIJKLMNOPQRST",
         {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O'}},
        {"\xE9", {0xE9}},
    };
    for (const auto& k : cases) {
        pc::ScriptedClock clock;
        pc::BiosDataArea bios(clock);
        bios.writeByte(pc::KeyboardBufferEnd, 0xAA);  // the byte after the buffer
        StuffKeys(bios, k.keys);
        EXPECT_EQ(bios.pendingKeys(), k.expected) << k.keys;
        EXPECT_EQ(bios.readWord(pc::KeyboardHead), 0x001E) << k.keys;
        EXPECT_EQ(bios.readWord(pc::KeyboardTail), 0x001E + 2 * k.expected.size()) << k.keys;
        EXPECT_EQ(bios.readByte(pc::KeyboardBufferEnd), 0xAA) << "nothing written past 003Dh";
    }
}

TEST(StuffKeys, AnEmptyStringLeavesTheBufferAlone) {
    pc::ScriptedClock clock;
    pc::BiosDataArea bios(clock);
    bios.pushKey('k');
    auto before = bufferWords(bios);
    StuffKeys(bios, "");
    EXPECT_EQ(bufferWords(bios), before);
    EXPECT_EQ(bios.pendingKeys(), std::vector<std::uint16_t>{'k'});
}

TEST(ProgramPath, IsTheDesktopDirectoryAndTheProgramName) {
    pc::TempDirectory user;
    pc::ScriptedClock clock;
    {
        pc::Machine machine(pc::loadMachineConfig(user / "zel", user.path()), clock);
        EXPECT_EQ(ProgramPath(machine), "C:\\ZEL\\ZELDESK.EXE");
    }
    user.write("zel/machine.ini", "[drives]\nC = dir ~/zel\n");
    {
        pc::Machine machine(pc::loadMachineConfig(user / "zel", user.path()), clock);
        EXPECT_EQ(ProgramPath(machine), "C:\\ZELDESK.EXE") << "a desktop in a root";
    }
    user.write("zel/machine.ini", "[dos]\nversion = 2.11\n");
    {
        pc::Machine machine(pc::loadMachineConfig(user / "zel", user.path()), clock);
        EXPECT_EQ(ProgramPath(machine), "") << "DOS before 3.0 does not tell";
    }
}

TEST(TickDelay, WaitsForCountTickBoundariesBySleeping) {
    struct Case {
        std::int16_t count;
        std::size_t boundaries;
    } cases[] = {{0, 0}, {-1, 0}, {-32768, 0}, {1, 1}, {7, 7}, {18, 18}};
    for (const auto& k : cases) {
        pc::ScriptedClock clock;
        pc::BiosDataArea bios(clock);
        clock.advance(20ms);  // in the middle of a tick
        std::uint32_t before = bios.ticks();
        auto start = clock.now();
        TickDelay(bios, k.count);
        EXPECT_EQ(bios.ticks() - before, k.boundaries) << k.count;
        EXPECT_EQ(clock.sleeps().size(), k.boundaries) << "one sleep per boundary: " << k.count;
        if (k.boundaries > 0) {
            auto waited = clock.now() - start;
            EXPECT_LT(waited, k.boundaries * 54'926'000ns) << k.count;
            EXPECT_GT(waited, (k.boundaries - 1) * 54'925'000ns) << k.count;
        }
    }
}

TEST(TickDelay, TheHostClockEndsADelayOnTheBoundary) {
    pc::BiosDataArea bios;
    std::uint32_t before = bios.ticks();
    TickDelay(bios, 2);
    EXPECT_EQ(bios.ticks() - before, 2u);
}

}  // namespace
