#pragma once
// The character sets the BIOS draws text with in graphics modes: 8 pixels wide and 8, 14 or
// 16 rows high, one byte a row with the leftmost pixel in the top bit, 256 glyphs in code
// page 437 order.

#include <array>
#include <cstdint>
#include <span>

namespace pc::vga {

extern const std::array<std::uint8_t, 256 * 8> Font8x8;
extern const std::array<std::uint8_t, 256 * 14> Font8x14;
extern const std::array<std::uint8_t, 256 * 16> Font8x16;

// The set for a character height (8, 14 or 16; any other height gets the 8x16 set).
std::span<const std::uint8_t> biosFont(int charHeight);

}  // namespace pc::vga
