// Interrupt 10h as a program calls it, register by register: which calls the graphics
// adapter takes, and what they leave in the registers, the data area, the picture and the
// tables in guest memory.
#include "pc/vga/vga_int10.h"

#include <gtest/gtest.h>

#include <map>

#include "vga_fixture.h"

namespace vgatest {
namespace {

using pc::vga::Int10Result;
using pc::vga::VideoRegisters;

class Guest : public pc::vga::GuestBytes {
  public:
    std::uint8_t read(std::uint32_t linear) const override {
        const auto at = bytes.find(linear);
        return at == bytes.end() ? 0 : at->second;
    }
    void write(std::uint32_t linear, std::uint8_t value) override { bytes[linear] = value; }
    std::map<std::uint32_t, std::uint8_t> bytes;
};

struct Call {
    Adapter a;
    Guest memory;
    VideoRegisters r;
    Int10Result operator()(VideoRegisters regs) {
        r = regs;
        return pc::vga::graphicsInt10(a.bios, r, memory);
    }
};

struct Int10Case {
    const char* name;
    std::function<void(Call&)> steps;  // expectations inside
};

const Int10Case Cases[] = {
    {"AX=0013h sets mode 13h; AX=0003h goes back to the console and stops the frames",
     [](Call& call) {
         EXPECT_EQ(call({.ax = 0x0013}), Int10Result::Handled);
         EXPECT_EQ(call.a.data.readByte(pc::vga::bda::VideoMode), 0x13);
         EXPECT_TRUE(call.a.renderer.render(call.a.vga));
         EXPECT_EQ(call({.ax = 0x0003}), Int10Result::NotMine);
         EXPECT_FALSE(call.a.renderer.render(call.a.vga));
     }},
    {"cursor and mode queries stay with the console, in graphics modes too",
     [](Call& call) {
         call({.ax = 0x0012});
         for (int ax : {0x0200, 0x0300, 0x0F00, 0x1A00, 0x1130}) {
             EXPECT_EQ(call({.ax = static_cast<std::uint16_t>(ax)}), Int10Result::NotMine)
                 << std::hex << ax;
         }
     }},
    {"text modes leave drawing calls to the console",
     [](Call& call) { EXPECT_EQ(call({.ax = 0x0C05, .cx = 1, .dx = 1}), Int10Result::NotMine); }},
    {"AH=0Ch writes a pixel and AH=0Dh reads it back in AL",
     [](Call& call) {
         call({.ax = 0x0013});
         EXPECT_EQ(call({.ax = 0x0C05, .cx = 10, .dx = 20}), Int10Result::Handled);
         call({.ax = 0x0D00, .cx = 10, .dx = 20});
         EXPECT_EQ(call.r.al(), 5);
     }},
    {"AX=1010h sets a DAC register and AX=1015h returns it in DH, CH, CL",
     [](Call& call) {
         call({.ax = 0x0013});
         call({.ax = 0x1010, .bx = 77, .cx = 0x141E, .dx = 0x0A00});
         call({.ax = 0x1015, .bx = 77});
         EXPECT_EQ(call.r.dx >> 8, 10);
         EXPECT_EQ(call.r.cx, 0x141E);
     }},
    {"AX=1012h loads DAC registers from ES:DX and AX=1017h stores them",
     [](Call& call) {
         call({.ax = 0x0013});
         for (std::uint8_t i = 0; i < 6; ++i) call.memory.write(0x20010 + i, i + 1);
         call({.ax = 0x1012, .bx = 100, .cx = 2, .dx = 0x10, .es = 0x2000});
         call({.ax = 0x1017, .bx = 100, .cx = 2, .dx = 0x100, .es = 0x2000});
         for (std::uint8_t i = 0; i < 6; ++i) EXPECT_EQ(call.memory.read(0x20100 + i), i + 1);
     }},
    {"AX=1002h loads the 16 palette registers and the border, AX=1009h stores them",
     [](Call& call) {
         call({.ax = 0x0012});
         for (std::uint8_t i = 0; i < 17; ++i) call.memory.write(0x30000 + i, 0x3F - i);
         call({.ax = 0x1002, .dx = 0, .es = 0x3000});
         call({.ax = 0x1009, .dx = 0x40, .es = 0x3000});
         for (std::uint8_t i = 0; i < 17; ++i) EXPECT_EQ(call.memory.read(0x30040 + i), 0x3F - i);
         call({.ax = 0x1007, .bx = 0x0003});
         EXPECT_EQ(call.r.bh(), 0x3C);
     }},
    {"AH=13h draws a string in the font and leaves the cursor after it when AL bit 0 says so",
     [](Call& call) {
         call({.ax = 0x0013});
         call.memory.write(0x40000, 'H');
         call.memory.write(0x40001, 'i');
         call({.ax = 0x1301, .bx = 0x0004, .cx = 2, .dx = 0x0203, .bp = 0, .es = 0x4000});
         EXPECT_EQ(call.a.bios.cursor(), 0x0205);
         int lit = 0;
         for (int y = 16; y < 24; ++y)
             for (int x = 24; x < 40; ++x) lit += call.a.bios.readPixel(0, x, y) == 4;
         EXPECT_GT(lit, 10);
         call({.ax = 0x1300, .bx = 0x0004, .cx = 1, .dx = 0x0500, .bp = 0, .es = 0x4000});
         EXPECT_EQ(call.a.bios.cursor(), 0x0205);
     }},
    {"AH=08h reads back the character AH=09h drew at the cursor, in each kind of mode",
     [](Call& call) {
         for (int mode : {0x04, 0x06, 0x10, 0x12, 0x13}) {
             call({.ax = static_cast<std::uint16_t>(mode)});
             // The cursor is the console's to move; it lives in the data area both share.
             call.a.data.writeWord(pc::vga::bda::CursorPositions, 0x0102);
             call({.ax = 0x0941, .bx = 0x0003, .cx = 1});
             call({.ax = 0x0800});
             EXPECT_EQ(call.r.ax, 'A') << std::hex << mode;
             call.a.data.writeWord(pc::vga::bda::CursorPositions, 0x0103);
             call({.ax = 0x0800});
             EXPECT_EQ(call.r.ax, 0) << std::hex << mode;
         }
     }},
    {"AH=1Ch saves the registers, data area and DAC in the blocks it asks for and restores "
     "them, in a text mode too",
     [](Call& call) {
         call({.ax = 0x1C00, .cx = 0x0007});
         EXPECT_EQ(call.r.al(), 0x1C);
         const int size = call.r.bx * 64;
         EXPECT_GE(size, 768 + 64);
         call({.ax = 0x0013});
         call({.ax = 0x1010, .bx = 5, .cx = 0x0203, .dx = 0x0100});
         call({.ax = 0x1C01, .bx = 0x0000, .cx = 0x0007, .es = 0x5000});
         EXPECT_EQ(call.r.al(), 0x1C);
         EXPECT_LE(call.memory.bytes.rbegin()->first, 0x50000u + size - 1) << "within BX blocks";
         call({.ax = 0x0012});
         call({.ax = 0x1C02, .bx = 0x0000, .cx = 0x0007, .es = 0x5000});
         EXPECT_EQ(call.a.data.readByte(pc::vga::bda::VideoMode), 0x13);
         EXPECT_EQ(call.a.vga.registers().attribute[0x10], 0x41);
         call({.ax = 0x1015, .bx = 5});
         EXPECT_EQ(call.r.dx >> 8, 1);
         EXPECT_EQ(call.r.cx, 0x0203);
     }},
    {"AH=06h fills a window of cells with BH, AH=07h moves a picture down a text line",
     [](Call& call) {
         call({.ax = 0x0012});
         call({.ax = 0x0600, .bx = 0x0200, .cx = 0x0000, .dx = 0x0101});
         EXPECT_EQ(call.a.bios.readPixel(0, 15, 31), 2);
         EXPECT_EQ(call.a.bios.readPixel(0, 16, 0), 0);
         call({.ax = 0x0C09, .cx = 40, .dx = 0});
         call({.ax = 0x0701, .bx = 0x0000, .cx = 0x0005, .dx = 0x1D4F});
         EXPECT_EQ(call.a.bios.readPixel(0, 40, 16), 9);
         EXPECT_EQ(call.a.bios.readPixel(0, 40, 0), 0);
     }},
};

class Int10 : public testing::TestWithParam<Int10Case> {};

TEST_P(Int10, Call) {
    Call call;
    call.a.bios.setMode(0x03);
    GetParam().steps(call);
}

INSTANTIATE_TEST_SUITE_P(Services, Int10, testing::ValuesIn(Cases), [](const auto& param) {
    std::string name;
    for (char ch : std::string(param.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name.substr(0, 60);
});

}  // namespace
}  // namespace vgatest
