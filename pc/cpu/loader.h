#pragma once
// Loading a program image into memory: a .COM file whole at PSP:0100h, or an MZ .EXE's load
// module with its relocations applied (whatever the file's name, the first two bytes decide,
// as DOS decides). Checking a file is apart from placing it, so a damaged file is refused
// with one line before memory is touched.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "pc/cpu/memory_arena.h"

namespace pc::cpu {

struct LoadPlan {
    bool exe = false;
    std::uint32_t imageOffset = 0;  // where the load module starts in the file
    std::uint32_t imageSize = 0;    // bytes of it
    std::uint16_t minExtra = 0;     // paragraphs beyond the image
    std::uint16_t maxExtra = 0xFFFF;
    std::uint16_t ss = 0, sp = 0, cs = 0, ip = 0;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> relocations;  // offset, segment
};

// The plan for a file, or the line saying what is wrong with it.
std::variant<LoadPlan, std::string> planLoad(std::span<const std::uint8_t> file);

struct LoadedProgram {
    std::uint16_t psp = 0;
    std::uint16_t memoryEnd = 0;  // the first paragraph past the program's block
    std::uint16_t cs = 0, ip = 0, ss = 0, sp = 0;
};

// Allocates the program's block (owned by its own PSP), copies the image and relocates it.
// The PSP itself is left for the caller to fill.
std::variant<LoadedProgram, std::string> placeProgram(Processor& cpu, MemoryArena& arena,
                                                      std::span<const std::uint8_t> file,
                                                      const LoadPlan& plan);

}  // namespace pc::cpu
