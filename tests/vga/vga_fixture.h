#pragma once
// A graphics adapter with what a program reaches it through: OUT and IN on its ports, bytes
// at linear addresses, the BIOS's video services over a data area of its own, and a clock
// the test moves.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/vga/vga.h"
#include "pc/vga/vga_bios.h"
#include "pc/vga/vga_render.h"

namespace vgatest {

class ArrayDataArea : public pc::vga::VideoDataArea {
  public:
    std::uint8_t readByte(std::uint16_t offset) const override { return bytes[offset & 0xFF]; }
    void writeByte(std::uint16_t offset, std::uint8_t value) override {
        bytes[offset & 0xFF] = value;
    }
    std::array<std::uint8_t, 256> bytes{};
};

struct Adapter {
    std::chrono::nanoseconds now{0};
    pc::vga::Vga vga{[this] { return now; }};
    ArrayDataArea data;
    pc::vga::VideoBios bios{vga, data};
    pc::vga::Renderer renderer;

    void out(std::uint16_t port, std::uint8_t value) { vga.writePort(port, value); }
    // OUT DX,AX: the index in AL to the port, the value in AH to the next one.
    void outIndexed(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
        out(port, index);
        out(static_cast<std::uint16_t>(port + 1), value);
    }
    std::uint8_t in(std::uint16_t port) { return vga.readPort(port); }
    void poke(std::uint32_t address, std::uint8_t value) { vga.writeMemory(address, value); }
    std::uint8_t peek(std::uint32_t address) { return vga.readMemory(address); }
};

using Rgb = std::array<std::uint8_t, 3>;

// The sixteen colours of the PC, as a monitor shows them.
inline constexpr std::array<Rgb, 16> PcColors = {{{0x00, 0x00, 0x00},
                                                  {0x00, 0x00, 0xAA},
                                                  {0x00, 0xAA, 0x00},
                                                  {0x00, 0xAA, 0xAA},
                                                  {0xAA, 0x00, 0x00},
                                                  {0xAA, 0x00, 0xAA},
                                                  {0xAA, 0x55, 0x00},
                                                  {0xAA, 0xAA, 0xAA},
                                                  {0x55, 0x55, 0x55},
                                                  {0x55, 0x55, 0xFF},
                                                  {0x55, 0xFF, 0x55},
                                                  {0x55, 0xFF, 0xFF},
                                                  {0xFF, 0x55, 0x55},
                                                  {0xFF, 0x55, 0xFF},
                                                  {0xFF, 0xFF, 0x55},
                                                  {0xFF, 0xFF, 0xFF}}};

// The picture a program means to draw, in colour numbers.
struct Picture {
    int width = 0, height = 0;
    std::vector<int> color;
    Picture(int w, int h) : width(w), height(h), color(std::size_t(w) * h, 0) {}
    void set(int x, int y, int c) { color[std::size_t(y) * width + x] = c; }
    int at(int x, int y) const { return color[std::size_t(y) * width + x]; }
    void fill(int x0, int y0, int x1, int y1, int c) {  // inclusive corners
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) set(x, y, c);
    }
};

// Where the rendered frame and the picture first differ, or empty when they agree.
inline std::string firstDifference(const pc::vga::Frame& frame, const Picture& picture,
                                   const std::function<Rgb(int)>& colorOf) {
    if (frame.width != picture.width || frame.height != picture.height) {
        return "frame is " + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
               ", picture " + std::to_string(picture.width) + "x" + std::to_string(picture.height);
    }
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* p = &frame.rgb[(std::size_t(y) * frame.width + x) * 3];
            const Rgb want = colorOf(picture.at(x, y));
            if (p[0] != want[0] || p[1] != want[1] || p[2] != want[2]) {
                char text[120];
                std::snprintf(text, sizeof text,
                              "pixel (%d,%d) is %02X%02X%02X, want %02X%02X%02X (colour %d)", x, y,
                              p[0], p[1], p[2], want[0], want[1], want[2], picture.at(x, y));
                return text;
            }
        }
    }
    return {};
}

}  // namespace vgatest
