// Programs draw through the ports and the memory window as DOS programs do; the rendered
// frame must equal, pixel for pixel, the picture the drawing steps mean.
#include <gtest/gtest.h>

#include "vga_fixture.h"

namespace vgatest {
namespace {

constexpr std::uint32_t A000 = 0xA0000, B800 = 0xB8000;

Rgb cgaColor(int c) {
    static constexpr Rgb Palette1[4] = {
        {0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}};
    return Palette1[c & 3];
}
Rgb pcColor(int c) {
    return PcColors[c & 15];
}
Rgb monoColor(int c) {
    return c ? Rgb{0xFF, 0xFF, 0xFF} : Rgb{0, 0, 0};
}

// Write mode 2 with a bit mask for one pixel of a 16-colour mode, as line-drawing code does.
void plane16Pixel(Adapter& a, int bytesPerLine, int x, int y, int color) {
    const std::uint32_t address = A000 + y * bytesPerLine + x / 8;
    a.outIndexed(0x3CE, 5, 0x02);
    a.outIndexed(0x3CE, 8, static_cast<std::uint8_t>(0x80 >> (x & 7)));
    a.peek(address);
    a.poke(address, static_cast<std::uint8_t>(color));
    a.outIndexed(0x3CE, 8, 0xFF);
    a.outIndexed(0x3CE, 5, 0x00);
}

void modeXPixel(Adapter& a, std::uint32_t page, int x, int y, int color) {
    a.outIndexed(0x3C4, 2, static_cast<std::uint8_t>(1 << (x & 3)));
    a.poke(A000 + page + y * 80 + x / 4, static_cast<std::uint8_t>(color));
}

// The 320 x 240 unchained layout: four planes, 80 bytes a line in each.
void enterModeX(Adapter& a) {
    a.bios.setMode(0x13);
    a.outIndexed(0x3C4, 4, 0x06);
    a.out(0x3C2, 0xE3);
    a.outIndexed(0x3D4, 0x11, 0x2C);  // unlock registers 0-7
    const std::uint8_t crtc[][2] = {{0x06, 0x0D}, {0x07, 0x3E}, {0x09, 0x41}, {0x10, 0xEA},
                                    {0x11, 0xAC}, {0x12, 0xDF}, {0x14, 0x00}, {0x15, 0xE7},
                                    {0x16, 0x06}, {0x17, 0xE3}};
    for (const auto& [index, value] : crtc) a.outIndexed(0x3D4, index, value);
    a.outIndexed(0x3C4, 2, 0x0F);
    for (std::uint32_t offset = 0; offset < 0x10000; ++offset) a.poke(A000 + offset, 0);
}

struct DrawingCase {
    const char* name;
    int mode;
    std::function<void(Adapter&)> program;
    std::function<void(Picture&)> picture;
    std::function<Rgb(int)> colorOf;
    int height = 0;  // when the program changes the mode's own
};

const DrawingCase DrawingCases[] = {
    {"13h chained fill and diagonal", 0x13,
     [](Adapter& a) {
         for (int y = 10; y < 20; ++y)
             for (int x = 20; x < 60; ++x) a.poke(A000 + y * 320 + x, 4);
         for (int i = 0; i < 100; ++i) a.poke(A000 + i * 321, 14);
     },
     [](Picture& p) {
         p.fill(20, 10, 59, 19, 4);
         for (int i = 0; i < 100; ++i) p.set(i, i, 14);
     },
     pcColor},
    {"13h DAC entry loaded through 3C8h/3C9h", 0x13,
     [](Adapter& a) {
         for (int x = 0; x < 320; ++x) a.poke(A000 + 199 * 320 + x, 200);
         a.out(0x3C8, 200);
         for (int v : {63, 0, 32}) a.out(0x3C9, static_cast<std::uint8_t>(v));
     },
     [](Picture& p) { p.fill(0, 199, 319, 199, 200); },
     [](int c) {
         return c == 200 ? Rgb{0xFF, 0x00, 0x82} : Rgb{0, 0, 0};
     }},
    {"12h write mode 2 line through the bit mask", 0x12,
     [](Adapter& a) {
         for (int x = 100; x < 300; ++x) plane16Pixel(a, 80, x, 50, 9);
     },
     [](Picture& p) { p.fill(100, 50, 299, 50, 9); }, pcColor},
    {"12h set/reset fill ignores the written byte", 0x12,
     [](Adapter& a) {
         a.outIndexed(0x3CE, 1, 0x0F);
         a.outIndexed(0x3CE, 0, 12);
         for (int y = 100; y < 150; ++y)
             for (int b = 10; b < 20; ++b) a.poke(A000 + y * 80 + b, 0x5A);
     },
     [](Picture& p) { p.fill(80, 100, 159, 149, 12); }, pcColor},
    {"12h map mask and data rotate", 0x12,
     [](Adapter& a) {
         a.outIndexed(0x3C4, 2, 0x04);
         a.outIndexed(0x3CE, 3, 0x01);
         a.poke(A000 + 1, 0x01);
         a.poke(A000 + 2, 0x03);
     },
     [](Picture& p) {
         p.set(8, 0, 4);
         p.set(16, 0, 4);
         p.set(23, 0, 4);
     },
     pcColor},
    {"12h XOR function over a fill", 0x12,
     [](Adapter& a) {
         a.outIndexed(0x3CE, 1, 0x0F);
         a.outIndexed(0x3CE, 0, 1);
         for (int y = 200; y < 210; ++y)
             for (int b = 0; b < 8; ++b) a.poke(A000 + y * 80 + b, 0);
         a.outIndexed(0x3CE, 3, 0x18);
         a.outIndexed(0x3CE, 0, 3);
         for (int y = 200; y < 210; ++y) {
             for (int b = 0; b < 8; ++b) {
                 a.peek(A000 + y * 80 + b);
                 a.poke(A000 + y * 80 + b, 0);
             }
         }
     },
     [](Picture& p) { p.fill(0, 200, 63, 209, 2); }, pcColor},
    {"12h latches copy a row in write mode 1", 0x12,
     [](Adapter& a) {
         a.outIndexed(0x3CE, 5, 0x02);
         for (int b = 0; b < 16; ++b) a.poke(A000 + 300 * 80 + b, static_cast<std::uint8_t>(b));
         a.outIndexed(0x3CE, 5, 0x01);
         for (int y = 310; y < 320; ++y) {
             for (int b = 0; b < 16; ++b) {
                 a.peek(A000 + 300 * 80 + b);
                 a.poke(A000 + y * 80 + b, 0xFF);
             }
         }
     },
     [](Picture& p) {
         for (int x = 0; x < 128; ++x) {
             p.set(x, 300, x / 8);
             for (int y = 310; y < 320; ++y) p.set(x, y, x / 8);
         }
     },
     pcColor},
    {"12h write mode 3 masks set/reset with the written byte", 0x12,
     [](Adapter& a) {
         a.outIndexed(0x3CE, 5, 0x02);
         a.poke(A000 + 400 * 80 + 4, 7);
         a.outIndexed(0x3CE, 5, 0x03);
         a.outIndexed(0x3CE, 0, 5);
         a.peek(A000 + 400 * 80 + 4);
         a.poke(A000 + 400 * 80 + 4, 0xF0);
     },
     [](Picture& p) {
         p.fill(32, 400, 35, 400, 5);
         p.fill(36, 400, 39, 400, 7);
     },
     pcColor},
    {"12h read mode 1 finds a colour, write mode 2 repaints it", 0x12,
     [](Adapter& a) {
         for (int x = 0; x < 16; ++x) plane16Pixel(a, 80, x, 450, x % 2 ? 3 : 6);
         a.outIndexed(0x3CE, 2, 3);
         a.outIndexed(0x3CE, 7, 0x0F);
         for (int b = 0; b < 2; ++b) {
             a.outIndexed(0x3CE, 5, 0x08);
             const std::uint8_t matches = a.peek(A000 + 450 * 80 + b);
             a.outIndexed(0x3CE, 5, 0x0A);
             a.outIndexed(0x3CE, 8, matches);
             a.poke(A000 + 450 * 80 + b, 14);
         }
     },
     [](Picture& p) {
         for (int x = 0; x < 16; ++x) p.set(x, 450, x % 2 ? 14 : 6);
     },
     pcColor},
    {"10h attribute palette register reloaded behind the 3DAh reset", 0x10,
     [](Adapter& a) {
         for (int x = 0; x < 640; ++x) plane16Pixel(a, 80, x, 349, 1);
         a.in(0x3DA);
         a.out(0x3C0, 0x05);  // an index: the flip-flop now expects data
         a.in(0x3DA);         // and is back at the index
         a.out(0x3C0, 0x01);
         a.out(0x3C0, 0x3F);
         a.out(0x3C0, 0x20);
     },
     [](Picture& p) { p.fill(0, 349, 639, 349, 1); },
     [](int c) {
         return c == 1 ? Rgb{0xFF, 0xFF, 0xFF} : pcColor(c);
     }},
    {"0Dh 40 bytes a line", 0x0D,
     [](Adapter& a) {
         a.outIndexed(0x3CE, 5, 0x02);
         for (int y = 0; y < 10; ++y)
             for (int b = 0; b < 40; ++b) a.poke(A000 + y * 40 + b, 13);
         a.outIndexed(0x3CE, 5, 0x00);
         plane16Pixel(a, 40, 319, 199, 10);
     },
     [](Picture& p) {
         p.fill(0, 0, 319, 9, 13);
         p.set(319, 199, 10);
     },
     pcColor},
    {"0Eh right column", 0x0E,
     [](Adapter& a) {
         for (int y = 0; y < 200; ++y) plane16Pixel(a, 80, 639, y, 11);
     },
     [](Picture& p) { p.fill(639, 0, 639, 199, 11); }, pcColor},
    {"04h even lines at B800h, odd lines 8 KB on", 0x04,
     [](Adapter& a) {
         a.poke(B800, 0x1B);
         a.poke(B800 + 0x2000, 0xE4);
         a.poke(B800 + 0x2000 + 80 + 79, 0xFF);
     },
     [](Picture& p) {
         for (int i = 0; i < 4; ++i) {
             p.set(i, 0, i);
             p.set(i, 1, 3 - i);
             p.set(316 + i, 3, 3);
         }
     },
     cgaColor},
    {"06h one bit a pixel, odd lines 8 KB on", 0x06,
     [](Adapter& a) {
         a.poke(B800, 0x81);
         a.poke(B800 + 0x2000 + 80 * 99 + 79, 0x01);
     },
     [](Picture& p) {
         p.set(0, 0, 1);
         p.set(7, 0, 1);
         p.set(639, 199, 1);
     },
     monoColor},
    {"mode X 320x240, planes by x mod 4, start address on the second page", 0x13,
     [](Adapter& a) {
         enterModeX(a);
         for (int x = 0; x < 320; ++x) modeXPixel(a, 0, x, 0, 4);  // page 0 stays hidden
         for (int x = 0; x < 320; ++x) modeXPixel(a, 0x4B00, x, 239, 9);
         for (int y = 0; y < 240; ++y)
             for (int x : {1, 2, 3, 5}) modeXPixel(a, 0x4B00, x, y, x);
         a.outIndexed(0x3D4, 0x0C, 0x4B);
         a.outIndexed(0x3D4, 0x0D, 0x00);
     },
     [](Picture& p) {
         p.fill(0, 239, 319, 239, 9);
         for (int y = 0; y < 240; ++y)
             for (int x : {1, 2, 3, 5}) p.set(x, y, x);
     },
     pcColor, 240},
    {"0Dh pel panning moves the picture left by pixels", 0x0D,
     [](Adapter& a) {
         plane16Pixel(a, 40, 3, 0, 5);
         plane16Pixel(a, 40, 8, 0, 6);
         a.in(0x3DA);
         a.out(0x3C0, 0x20 | 0x13);
         a.out(0x3C0, 3);
     },
     [](Picture& p) {
         p.set(0, 0, 5);
         p.set(5, 0, 6);
     },
     pcColor},
    {"0Dh byte panning moves the picture left by whole characters", 0x0D,
     [](Adapter& a) {
         plane16Pixel(a, 40, 10, 0, 5);
         plane16Pixel(a, 40, 319, 1, 6);
         a.outIndexed(0x3D4, 0x08, 0x20);
     },
     [](Picture& p) {
         p.set(2, 0, 5);
         p.set(311, 1, 6);
     },
     pcColor},
    {"mode X split screen: below the line compare the picture restarts at address 0", 0x13,
     [](Adapter& a) {
         enterModeX(a);
         for (int x = 0; x < 320; ++x) modeXPixel(a, 0, x, 0, 12);
         for (int x = 0; x < 320; ++x) modeXPixel(a, 0x4B00, x, 0, 9);
         a.outIndexed(0x3D4, 0x0C, 0x4B);
         a.outIndexed(0x3D4, 0x0D, 0x00);
         a.outIndexed(0x3D4, 0x18, 0x8F);  // scan line 399: bit 8 in the overflow register
         a.outIndexed(0x3D4, 0x09, 0x01);  // bit 9 clear
     },
     [](Picture& p) {
         p.fill(0, 0, 319, 0, 9);
         p.fill(0, 200, 319, 200, 12);
     },
     pcColor, 240},
};

class Drawing : public testing::TestWithParam<DrawingCase> {};

TEST_P(Drawing, FrameEqualsThePictureTheStepsDraw) {
    const DrawingCase& c = GetParam();
    Adapter a;
    ASSERT_TRUE(a.bios.setMode(static_cast<std::uint8_t>(c.mode)));
    const pc::vga::ModeInfo* mode = pc::vga::findMode(c.mode);
    c.program(a);
    Picture expected(mode->width, c.height ? c.height : mode->height);
    c.picture(expected);
    ASSERT_TRUE(a.renderer.render(a.vga));
    EXPECT_EQ(firstDifference(a.renderer.frame(), expected, c.colorOf), "");
}

INSTANTIATE_TEST_SUITE_P(Modes, Drawing, testing::ValuesIn(DrawingCases), [](const auto& param) {
    std::string name;
    for (char ch : std::string(param.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

}  // namespace
}  // namespace vgatest
