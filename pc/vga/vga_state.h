#pragma once
// INT 10h AH=1Ch: the adapter's state saved into a buffer of the program's and restored from
// it, as programs do around running another one or switching modes themselves. The buffer
// is this BIOS's own layout, which programs only hand back: the registers, the data area's
// video fields and the DAC, each in whole 64-byte blocks, in that order, as CX's bits 0-2
// ask for them.

#include <cstdint>

#include "pc/vga/vga_bios.h"
#include "pc/vga/vga_int10.h"

namespace pc::vga {

// AL=00h: the 64-byte blocks the buffer needs for the states in CX.
std::uint16_t videoStateBlocks(std::uint16_t states);
void saveVideoState(const Vga& vga, const VideoDataArea& data, std::uint16_t states,
                    std::uint32_t buffer, GuestBytes& memory);
void restoreVideoState(Vga& vga, VideoDataArea& data, std::uint16_t states, std::uint32_t buffer,
                       const GuestBytes& memory);

}  // namespace pc::vga
