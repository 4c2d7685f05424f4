#pragma once
// Interrupt 10h for graphics modes: the machine's interrupt handler offers each call here
// first, with the registers it takes and guest memory for its tables, and keeps the call
// for the text console when the answer is NotMine.
//
// Taken here: set mode (AH=00h) to a graphics mode, and in a graphics mode the calls that
// draw: scroll (06h, 07h), characters (08h-0Ah, 0Eh, 13h), the CGA palette (0Bh), pixels
// (0Ch, 0Dh) and the palette and DAC (10h); in every mode, saving and restoring the video
// state (1Ch). Setting a text mode loads the adapter's text
// registers too, so that it stops giving frames, and still answers NotMine for the console
// to set its screen up. The cursor, page, mode query and adapter identification calls read
// and write only the data area, which both share, and stay with the console.

#include <cstdint>

#include "pc/vga/vga_bios.h"

namespace pc::vga {

struct VideoRegisters {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, es = 0;
    std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
    std::uint8_t al() const { return static_cast<std::uint8_t>(ax); }
    std::uint8_t bh() const { return static_cast<std::uint8_t>(bx >> 8); }
    std::uint8_t bl() const { return static_cast<std::uint8_t>(bx); }
    void setAl(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
    void setBh(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0x00FF) | (v << 8)); }
};

// Bytes of guest memory by linear address, for the tables at ES:DX and the string at ES:BP.
class GuestBytes {
  public:
    virtual ~GuestBytes() = default;
    virtual std::uint8_t read(std::uint32_t linear) const = 0;
    virtual void write(std::uint32_t linear, std::uint8_t value) = 0;
};

enum class Int10Result : std::uint8_t { Handled, NotMine };

Int10Result graphicsInt10(VideoBios& bios, VideoRegisters& r, GuestBytes& memory);

}  // namespace pc::vga
