// The BIOS's video services: what a mode set leaves in the data area, pixels written and read
// back in every graphics mode, text in the BIOS font, and the palette functions.
#include <gtest/gtest.h>

#include "pc/vga/bios_font.h"
#include "vga_fixture.h"

namespace vgatest {
namespace {

using pc::vga::findMode;
namespace bda = pc::vga::bda;

struct ModeFields {
    int mode, columns, lastRow, charHeight, pageSize;
};

TEST(VideoBios, ModeSetLeavesItsFieldsInTheDataArea) {
    const ModeFields cases[] = {{0x04, 40, 24, 8, 0x4000},  {0x06, 80, 24, 8, 0x4000},
                                {0x0D, 40, 24, 8, 0x2000},  {0x0E, 80, 24, 8, 0x4000},
                                {0x10, 80, 24, 14, 0x8000}, {0x11, 80, 29, 16, 0xA000},
                                {0x12, 80, 29, 16, 0xA000}, {0x13, 40, 24, 8, 0xFA00}};
    for (const auto& c : cases) {
        Adapter a;
        a.data.writeWord(bda::CursorPositions, 0x0505);
        const auto fields = a.bios.setMode(static_cast<std::uint8_t>(c.mode));
        ASSERT_TRUE(fields) << c.mode;
        EXPECT_EQ(a.data.readByte(bda::VideoMode), c.mode);
        EXPECT_EQ(a.data.readWord(bda::Columns), c.columns) << c.mode;
        EXPECT_EQ(a.data.readByte(bda::Rows), c.lastRow) << c.mode;
        EXPECT_EQ(a.data.readWord(bda::CharHeight), c.charHeight) << c.mode;
        EXPECT_EQ(a.data.readWord(bda::PageSize), c.pageSize) << c.mode;
        EXPECT_EQ(a.data.readWord(bda::CrtcPort), 0x3D4);
        EXPECT_EQ(a.data.readWord(bda::CursorPositions), 0) << c.mode;
        EXPECT_EQ(fields->columns, c.columns);
    }
}

TEST(VideoBios, UnknownModeChangesNothingAndBit7KeepsMemory) {
    Adapter a;
    a.bios.setMode(0x13);
    a.poke(0xA0000, 9);
    EXPECT_FALSE(a.bios.setMode(0x6A));
    EXPECT_EQ(a.data.readByte(bda::VideoMode), 0x13);
    a.bios.setMode(0x93);
    EXPECT_EQ(a.peek(0xA0000), 9);
    EXPECT_EQ(a.data.readByte(bda::EgaControl) & 0x80, 0x80);
    a.bios.setMode(0x13);
    EXPECT_EQ(a.peek(0xA0000), 0);
}

struct PixelMode {
    int mode, colors;
    Rgb (*colorOf)(int);
};

Rgb pc16(int c) {
    return PcColors[c & 15];
}
Rgb cga4(int c) {
    static constexpr Rgb P[4] = {
        {0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}};
    return P[c & 3];
}
Rgb mono(int c) {
    return c ? Rgb{0xFF, 0xFF, 0xFF} : Rgb{0, 0, 0};
}

TEST(VideoBios, PixelsWrittenShowAndReadBackInEveryGraphicsMode) {
    const PixelMode modes[] = {{0x04, 4, cga4},  {0x05, 4, cga4},  {0x06, 2, mono},
                               {0x0D, 16, pc16}, {0x0E, 16, pc16}, {0x10, 16, pc16},
                               {0x11, 2, mono},  {0x12, 16, pc16}, {0x13, 16, pc16}};
    for (const auto& m : modes) {
        Adapter a;
        a.bios.setMode(static_cast<std::uint8_t>(m.mode));
        const auto* info = findMode(m.mode);
        Picture expected(info->width, info->height);
        for (int x = 0; x < info->width; ++x) {
            a.bios.writePixel(0, x, 0, 1);
            a.bios.writePixel(0, x, info->height - 1, 1);
            expected.set(x, 0, 1);
            expected.set(x, info->height - 1, 1);
        }
        for (int i = 0; i < info->height; ++i) {
            const int color = i % m.colors;
            a.bios.writePixel(0, i, i, static_cast<std::uint8_t>(color));
            expected.set(i, i, color);
        }
        if (m.mode != 0x13) {
            a.bios.writePixel(0, 5, 0, 0x81);  // XOR 1 over 1
            expected.set(5, 0, 0);
        }
        for (int i = 0; i < info->height; ++i) {
            ASSERT_EQ(a.bios.readPixel(0, i, i), expected.at(i, i))
                << "mode " << m.mode << " y " << i;
        }
        a.renderer.render(a.vga);
        EXPECT_EQ(firstDifference(a.renderer.frame(), expected, m.colorOf), "")
            << "mode " << m.mode;
    }
}

TEST(VideoBios, TeletypeDrawsTheFontAndWrapsAndScrolls) {
    Adapter a;
    a.bios.setMode(0x13);
    a.bios.teletype('A', 14);
    a.bios.teletype('\r', 14);
    a.bios.teletype('\n', 14);
    a.bios.teletype('g', 2);
    Picture expected(320, 200);
    const auto& font = pc::vga::Font8x8;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (font['A' * 8 + y] & (0x80 >> x)) expected.set(x, y, 14);
            if (font['g' * 8 + y] & (0x80 >> x)) expected.set(x, 8 + y, 2);
        }
    }
    a.renderer.render(a.vga);
    EXPECT_EQ(firstDifference(a.renderer.frame(), expected, pc16), "");
    EXPECT_EQ(a.data.readWord(bda::CursorPositions), 0x0101);

    // Twenty-five lines on: both rows scrolled off the top, the cursor on the last row.
    for (int i = 0; i < 25; ++i) a.bios.teletype('\n', 1);
    a.renderer.render(a.vga);
    EXPECT_EQ(firstDifference(a.renderer.frame(), Picture(320, 200), pc16), "");
    EXPECT_EQ(a.data.readWord(bda::CursorPositions) >> 8, 24);
}

TEST(VideoBios, EachModeWritesTextInTheFontOfItsCharacterHeight) {
    for (int mode : {0x04, 0x06, 0x0D, 0x0E, 0x10, 0x12, 0x13}) {
        Adapter a;
        a.bios.setMode(static_cast<std::uint8_t>(mode));
        a.bios.setCursor(0x0102);  // row 1, column 2
        a.bios.teletype('A', 1);
        const auto font = pc::vga::biosFont(findMode(mode)->charHeight);
        const int height = static_cast<int>(font.size() / 256);
        EXPECT_EQ(height, mode == 0x10 ? 14 : mode == 0x12 ? 16 : 8) << mode;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(a.bios.readPixel(0, 16 + x, height + y),
                          (font['A' * height + y] >> (7 - x)) & 1)
                    << "mode " << mode << " at " << x << "," << y;
        EXPECT_EQ(a.bios.cursor(), 0x0103);
    }
}

TEST(VideoBios, PaletteFunctionsChangeWhatShows) {
    Adapter a;
    a.bios.setMode(0x13);
    for (int x = 0; x < 4; ++x) a.bios.writePixel(0, x, 0, static_cast<std::uint8_t>(40 + x));
    const std::uint8_t block[] = {63, 0, 0, 0, 63, 0, 0, 0, 63, 16, 32, 48};
    a.bios.setDacBlock(40, block);  // AX=1012h
    std::uint8_t back[12] = {};
    a.bios.readDacBlock(40, back);  // AX=1017h
    EXPECT_TRUE(std::equal(std::begin(block), std::end(block), back));
    a.renderer.render(a.vga);
    Picture expected(320, 200);
    for (int x = 0; x < 4; ++x) expected.set(x, 0, 40 + x);
    auto colors = [](int c) {
        static constexpr Rgb Set[4] = {
            {0xFF, 0, 0}, {0, 0xFF, 0}, {0, 0, 0xFF}, {0x41, 0x82, 0xC3}};
        return c >= 40 && c < 44 ? Set[c - 40] : Rgb{0, 0, 0};
    };
    EXPECT_EQ(firstDifference(a.renderer.frame(), expected, colors), "");

    a.bios.sumToGrey(40, 3);  // AX=101Bh: 30% red, 59% green, 11% blue
    EXPECT_EQ(a.bios.dacRegister(40), (std::array<std::uint8_t, 3>{19, 19, 19}));
    EXPECT_EQ(a.bios.dacRegister(41), (std::array<std::uint8_t, 3>{37, 37, 37}));
    EXPECT_EQ(a.bios.dacRegister(42), (std::array<std::uint8_t, 3>{7, 7, 7}));

    // 16-colour mode: palette register 2 pointed at another DAC entry, then colour paging.
    a.bios.setMode(0x12);
    a.bios.writePixel(0, 0, 0, 2);
    a.bios.setPaletteRegister(2, 0x3F);
    a.renderer.render(a.vga);
    EXPECT_EQ(a.renderer.frame().rgb[0], 0xFF);
    a.bios.setDacRegister(0x32, 10, 20, 30);
    a.bios.selectColorPage(0, 1);  // 16 pages of 16
    a.bios.selectColorPage(1, 3);  // page 3: entries 30h-3Fh
    a.bios.setPaletteRegister(2, 0x02);
    EXPECT_EQ(a.bios.colorPageState(), (std::pair<std::uint8_t, std::uint8_t>{1, 3}));
    a.renderer.render(a.vga);
    EXPECT_EQ(
        (Rgb{a.renderer.frame().rgb[0], a.renderer.frame().rgb[1], a.renderer.frame().rgb[2]}),
        (Rgb{0x28, 0x51, 0x79}));
}

TEST(VideoBios, CgaPaletteZeroShowsGreenRedBrownAndBit4Brightens) {
    Adapter a;
    a.bios.setMode(0x04);
    for (int c = 0; c < 4; ++c) a.bios.writePixel(0, c, 0, static_cast<std::uint8_t>(c));
    a.bios.setCgaPalette(1, 0);     // AH=0Bh BH=1: palette 0
    a.bios.setCgaPalette(0, 0x01);  // background blue, foreground dim
    a.renderer.render(a.vga);
    Picture expected(320, 200);
    for (int c = 0; c < 4; ++c) expected.set(c, 0, c);
    auto dim = [](int c) {
        static constexpr Rgb P[4] = {{0, 0, 0xAA}, {0, 0xAA, 0}, {0xAA, 0, 0}, {0xAA, 0x55, 0}};
        return P[c];
    };
    EXPECT_EQ(firstDifference(a.renderer.frame(), expected, dim), "");
    a.bios.setCgaPalette(0, 0x11);
    a.renderer.render(a.vga);
    auto bright = [](int c) {
        static constexpr Rgb P[4] = {
            {0, 0, 0xAA}, {0x55, 0xFF, 0x55}, {0xFF, 0x55, 0x55}, {0xFF, 0xFF, 0x55}};
        return P[c];
    };
    EXPECT_EQ(firstDifference(a.renderer.frame(), expected, bright), "");
}

}  // namespace
}  // namespace vgatest
