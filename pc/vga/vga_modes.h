#pragma once
// The video modes the BIOS sets, with the register values that make each one, and the DAC
// colours each family of modes starts with.

#include <array>
#include <cstdint>

#include "pc/vga/vga.h"

namespace pc::vga {

enum class ModeKind : std::uint8_t { Text, Cga4, Cga2, Planar16, Linear256 };
enum class DefaultColors : std::uint8_t { Cga, Ega, Vga256 };

struct ModeInfo {
    std::uint8_t number;
    ModeKind kind;
    int width, height;  // pixels (text modes: characters times cell)
    int columns, rows, charHeight;
    std::uint16_t pageSize;
    std::uint32_t memoryStart;  // where the CPU sees page 0
    DefaultColors colors;
    std::uint8_t misc;
    std::array<std::uint8_t, 4> sequencer;  // registers 1-4
    std::array<std::uint8_t, 25> crtc;
    std::array<std::uint8_t, 9> graphics;
    std::array<std::uint8_t, 21> attribute;
    std::uint8_t cgaMode, cgaPalette;  // what the BIOS keeps for 3D8h and 3D9h
};

// The mode's entry, or null for a mode the adapter does not have.
const ModeInfo* findMode(int number);

// Loads a mode's registers into the adapter and its starting colours into the DAC.
void loadModeRegisters(Vga& vga, const ModeInfo& mode);
void loadDefaultColors(Vga& vga, DefaultColors colors);

// The sixteen colours of the text screen and of EGA modes, as 6-bit DAC components.
std::array<std::uint8_t, 3> standardColor(int index);

}  // namespace pc::vga
