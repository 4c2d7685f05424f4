#include "pc/bios_data.h"

#include <gtest/gtest.h>

#include "support/scripted_clock.h"

namespace pc {
namespace {

using namespace std::chrono_literals;

TEST(BiosDataArea, TheTickCounterFollowsTheClockAtEighteenPointTwoTicksASecond) {
    struct Case {
        std::chrono::nanoseconds elapsed;
        std::uint32_t ticks;
    } cases[] = {
        {0ns, 0},
        {54'925'000ns, 0},  // a tick lasts 65,536 / 1,193,182 s = 54.9254 ms
        {54'926'000ns, 1},
        {1s, 18},
        {3600s, 65'543},
        {86'400s, 1'573'042},
        {10 * 86'400s, 15'730'426},
    };
    for (const auto& k : cases) {
        ScriptedClock clock;
        BiosDataArea bda(clock);
        clock.advance(k.elapsed);
        EXPECT_EQ(bda.ticks(), k.ticks) << k.elapsed.count();
        std::uint32_t fromBytes = 0;
        for (int i = 0; i < 4; ++i)
            fromBytes |= std::uint32_t{bda.readByte(static_cast<std::uint16_t>(TickCounter + i))}
                         << (8 * i);
        EXPECT_EQ(fromBytes, k.ticks) << k.elapsed.count();
    }
}

TEST(BiosDataArea, TheNextBoundaryIsTheFirstInstantOfTheNextTick) {
    ScriptedClock clock;
    BiosDataArea bda(clock);
    for (int step = 0; step < 40; ++step) {
        clock.advance(13'700'000ns);
        std::uint32_t before = bda.ticks();
        auto boundary = bda.nextTickBoundary();
        ASSERT_GT(boundary, clock.now());
        clock.set(boundary - 1ns);
        EXPECT_EQ(bda.ticks(), before) << step;
        clock.set(boundary);
        EXPECT_EQ(bda.ticks(), before + 1) << step;
    }
}

TEST(BiosDataArea, AProgramMaySetTheTickCounter) {
    ScriptedClock clock;
    BiosDataArea bda(clock);
    bda.writeWord(TickCounter, 0x1234);
    bda.writeWord(TickCounter + 2, 0x0001);
    EXPECT_EQ(bda.ticks(), 0x11234u);
    clock.advance(1s);
    EXPECT_EQ(bda.ticks(), 0x11234u + 18);
}

TEST(BiosDataArea, TheKeyboardBufferIsACircleOfFifteenKeystrokes) {
    ScriptedClock clock;
    BiosDataArea bda(clock);
    EXPECT_EQ(bda.readWord(KeyboardHead), KeyboardBufferStart);
    EXPECT_EQ(bda.readWord(KeyboardTail), KeyboardBufferStart);
    for (std::uint16_t k = 1; k <= 15; ++k) EXPECT_TRUE(bda.pushKey(k)) << k;
    EXPECT_FALSE(bda.pushKey(16)) << "head equal to tail means empty, so 15 is the most";
    EXPECT_EQ(bda.pendingKeys().size(), 15u);
    EXPECT_EQ(bda.popKey(), 1);
    EXPECT_TRUE(bda.pushKey(16)) << "the tail wraps to 001Eh";
    EXPECT_EQ(bda.readWord(KeyboardTail), KeyboardBufferStart);
    std::vector<std::uint16_t> expected;
    for (std::uint16_t k = 2; k <= 16; ++k) expected.push_back(k);
    EXPECT_EQ(bda.pendingKeys(), expected);
    bda.flushKeyboard();
    EXPECT_TRUE(bda.pendingKeys().empty());
    EXPECT_EQ(bda.popKey(), std::nullopt);
}

TEST(BiosDataArea, TheResetFlagIsAPlainWord) {
    ScriptedClock clock;
    BiosDataArea bda(clock);
    EXPECT_EQ(bda.readWord(ResetFlag), 0);
    bda.writeWord(ResetFlag, 0x1234);
    EXPECT_EQ(bda.readByte(ResetFlag), 0x34);
    EXPECT_EQ(bda.readByte(ResetFlag + 1), 0x12);
}

}  // namespace
}  // namespace pc
