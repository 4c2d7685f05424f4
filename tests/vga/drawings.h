#pragma once
// The pictures the test programs in tests/vga/programs draw, worked out from their drawing
// steps and the colours each loads, and the way to assemble one onto a drive.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace vgatest {

using Rgb = std::array<std::uint8_t, 3>;

// A 6-bit DAC component as the screen shows it.
inline Rgb shown(int r, int g, int b) {
    auto eight = [](int v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); };
    return {eight(r), eight(g), eight(b)};
}

struct Drawing {
    const char* program;
    int width, height;
    std::function<Rgb(int x, int y)> pixel;
};

inline const std::array<Rgb, 4> Mode13Colors = {shown(0, 0, 0), shown(63, 0, 0), shown(0, 63, 0),
                                                shown(10, 20, 30)};
inline const std::array<Rgb, 4> Cga4Colors = {shown(0, 0, 0), shown(63, 32, 0), shown(0, 40, 63),
                                              shown(63, 63, 63)};
inline Rgb mode12Color(int n) {
    return shown(n * 4, 63 - n * 4, n * 2);
}

inline const Drawing Drawings[] = {
    {"mode13", 320, 200,
     [](int x, int y) {
         if (x == 319 && y == 199) return Mode13Colors[0];
         if (x == y) return Mode13Colors[3];
         return Mode13Colors[static_cast<std::size_t>(1 + (y & 1))];
     }},
    {"mode12", 640, 480,
     [](int x, int y) {
         if (y < 240 || y == 479) return mode12Color(x / 80);
         return mode12Color(x % 8 < 4 ? 5 : 0);
     }},
    {"dosread", 320, 200,
     [](int x, int y) { return Mode13Colors[static_cast<std::size_t>(y == 0 ? x % 4 : 0)]; }},
    {"mode04", 320, 200,
     [](int x, int y) {
         if (x == 4 && y == 5) return Cga4Colors[1];
         const int value = (y & 1) ? 3 - x % 4 : x % 4;
         return Cga4Colors[static_cast<std::size_t>(value)];
     }},
};

// PROGRAM.COM for programs/program.asm.
inline std::string dosName(std::string name) {
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return name + ".COM";
}

inline void assemble(const std::string& name, const std::filesystem::path& drive) {
    const auto programs = std::filesystem::path(ZEL_SOURCE_DIR) / "tests/vga/programs";
    const std::string cmd = "nasm -f bin -o '" + (drive / dosName(name)).string() + "' '" +
                            (programs / (name + ".asm")).string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

}  // namespace vgatest
