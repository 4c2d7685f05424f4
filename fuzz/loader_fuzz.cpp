// Fuzz target: any bytes as a program file. Checking and placing it must give a plan or one
// line, never touch memory outside the machine's, and leave the memory chain whole; placed
// as a child above a parent that kept some memory (as exec does), the child's memory must
// all come back when it ends.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "pc/cpu/loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static pc::cpu::Processor cpu;
    std::span<const std::uint8_t> file(data, size);
    auto plan = pc::cpu::planLoad(file);
    if (auto* why = std::get_if<std::string>(&plan)) {
        if (why->empty()) __builtin_trap();
        return 0;
    }
    pc::cpu::MemoryArena arena(cpu, 0x100, 0xA000);
    auto placed = pc::cpu::placeProgram(cpu, arena, file, std::get<pc::cpu::LoadPlan>(plan));
    if (auto* p = std::get_if<pc::cpu::LoadedProgram>(&placed)) {
        if (p->psp < 0x101 || p->memoryEnd > 0xA000 || p->memoryEnd <= p->psp) __builtin_trap();
        if (arena.allocate(1, 1).error == pc::cpu::ArenaTrashed) __builtin_trap();
    }
    pc::cpu::MemoryArena shared(cpu, 0x100, 0xA000);
    auto parent = shared.allocate(0x40, 0);
    shared.setOwner(parent.segment, parent.segment);
    auto free = shared.largestFree();
    auto child = pc::cpu::placeProgram(cpu, shared, file, std::get<pc::cpu::LoadPlan>(plan));
    if (auto* p = std::get_if<pc::cpu::LoadedProgram>(&child)) {
        if (p->psp <= parent.segment + 0x40 || p->memoryEnd > 0xA000) __builtin_trap();
        shared.releaseOwnedBy(p->psp);
    }
    if (shared.largestFree() != free || shared.sizeOf(parent.segment) != 0x40) __builtin_trap();
    return 0;
}
