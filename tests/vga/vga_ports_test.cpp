// The adapter's ports as programs poll and load them, and the renderer's change map.
#include <gtest/gtest.h>

#include "vga_fixture.h"

namespace vgatest {
namespace {

using namespace std::chrono_literals;

// The times vertical retrace begins, scanning 3DAh bit 3 every 5 microseconds.
std::vector<std::chrono::nanoseconds> retraceStarts(Adapter& a, std::chrono::nanoseconds span) {
    std::vector<std::chrono::nanoseconds> starts;
    bool was = true;
    for (a.now = 0ns; a.now < span; a.now += 5us) {
        const bool in = a.in(0x3DA) & 0x08;
        if (in && !was) starts.push_back(a.now);
        was = in;
    }
    return starts;
}

TEST(VgaPorts, VerticalRetraceComesAtTheModesRefreshRate) {
    const struct {
        int mode;
        double hertz;
    } cases[] = {{0x13, 70.09}, {0x12, 59.94}, {0x04, 70.09}, {0x10, 70.09}};
    for (const auto& c : cases) {
        Adapter a;
        a.bios.setMode(static_cast<std::uint8_t>(c.mode));
        const auto starts = retraceStarts(a, 100ms);
        ASSERT_GE(starts.size(), 5u) << c.mode;
        const double period =
            double((starts.back() - starts.front()).count()) / double(starts.size() - 1);
        EXPECT_NEAR(1e9 / period, c.hertz, 0.1) << "mode " << c.mode;
    }
}

TEST(VgaPorts, DisplayEnableBitIsClearOnlyWhileTheBeamDrawsAPicture) {
    Adapter a;
    a.bios.setMode(0x13);
    int drawing = 0, samples = 0;
    for (a.now = 0ns; a.now < 14'268'000ns; a.now += 1us, ++samples)
        drawing += !(a.in(0x3DA) & 0x01);
    // 400 of 449 lines, 80 of 100 character clocks.
    EXPECT_NEAR(double(drawing) / samples, 400.0 / 449 * 0.8, 0.01);
}

TEST(VgaPorts, DacReadsBackWhatWasLoadedWithAutoIncrement) {
    Adapter a;
    a.out(0x3C8, 254);
    for (int v : {1, 2, 3, 4, 5, 70}) a.out(0x3C9, static_cast<std::uint8_t>(v));
    EXPECT_EQ(a.in(0x3C8), 0);  // wrapped past 255
    a.out(0x3C7, 254);
    EXPECT_EQ(a.in(0x3C7), 3);
    std::vector<int> back;
    for (int i = 0; i < 6; ++i) back.push_back(a.in(0x3C9));
    EXPECT_EQ(back, (std::vector<int>{1, 2, 3, 4, 5, 70 & 0x3F}));
}

TEST(VgaPorts, IndexedRegistersReadBackAndTheCrtcLockHoldsRegisters0To7) {
    Adapter a;
    a.bios.setMode(0x13);
    a.outIndexed(0x3CE, 8, 0x5A);
    a.outIndexed(0x3C4, 2, 0x03);
    a.out(0x3CE, 8);
    a.out(0x3C4, 2);
    EXPECT_EQ(a.in(0x3CF), 0x5A);
    EXPECT_EQ(a.in(0x3C5), 0x03);
    a.outIndexed(0x3D4, 0x11, 0x8E);  // locked
    a.outIndexed(0x3D4, 0x01, 0x10);
    a.outIndexed(0x3D4, 0x07, 0xFF);
    a.out(0x3D4, 0x01);
    EXPECT_EQ(a.in(0x3D5), 0x4F);
    a.out(0x3D4, 0x07);
    EXPECT_EQ(a.in(0x3D5), 0x1F | 0x10);  // only the line-compare bit got through
}

TEST(VgaRenderer, OnlyTilesThatChangedAreMarked) {
    Adapter a;
    a.bios.setMode(0x13);
    ASSERT_TRUE(a.renderer.render(a.vga));
    EXPECT_TRUE(a.renderer.changes().any());  // the first frame is all new
    ASSERT_TRUE(a.renderer.render(a.vga));
    EXPECT_FALSE(a.renderer.changes().any());

    a.poke(0xA0000 + 40 * 320 + 100, 7);  // tile (6, 2)
    a.poke(0xA0000 + 40 * 320 + 101, 0);  // unchanged pixel, but memory was written
    a.renderer.render(a.vga);
    const auto& changes = a.renderer.changes();
    ASSERT_EQ(changes.columns, 20);
    ASSERT_EQ(changes.rows, 13);
    for (int row = 0; row < changes.rows; ++row)
        for (int column = 0; column < changes.columns; ++column)
            EXPECT_EQ(changes.at(column, row), column == 6 && row == 2) << column << "," << row;

    // A palette change repaints every pixel of that colour, wherever it is.
    a.bios.setDacRegister(7, 1, 2, 3);
    a.renderer.render(a.vga);
    EXPECT_TRUE(a.renderer.changes().at(6, 2));
    EXPECT_FALSE(a.renderer.changes().at(0, 0));
}

TEST(VgaRenderer, TextModesGiveNoFrame) {
    Adapter a;
    a.bios.setMode(0x03);
    EXPECT_FALSE(a.renderer.render(a.vga));
    EXPECT_EQ(a.renderer.frame().width, 0);
}

}  // namespace
}  // namespace vgatest
