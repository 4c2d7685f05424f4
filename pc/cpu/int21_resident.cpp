// Programs that end resident (function 31h, INT 27h) stay until the command interpreter
// ends: their blocks stay allocated and the vectors they hooked stay hooked, so the next
// program it runs finds them and can call them. Between runs the vector table and
// conventional memory are kept as they were left; a vector that points into memory no
// resident program holds goes back to the machine's own entry, as nothing could answer it.
#include <algorithm>

#include "pc/cpu/session.h"

namespace pc::cpu {

namespace {

constexpr std::uint32_t VectorTableSize = 0x400;

}  // namespace

void Session::restoreResidents() {
    if (!options.residents || options.residents->empty()) return;
    const auto& kept = *options.residents;
    auto memory = cpu.memory();
    std::uint32_t from = std::uint32_t{FirstArenaSegment} * 16, to = std::uint32_t{ArenaEnd} * 16;
    if (kept.memory.size() < to) return;
    std::copy_n(kept.memory.begin(), VectorTableSize, memory.begin());
    std::copy(kept.memory.begin() + from, kept.memory.begin() + to, memory.begin() + from);
    residentPsps_ = kept.programs;
}

void Session::keepResidents() {
    if (!options.residents) return;
    auto& kept = *options.residents;
    if (residentPsps_.empty()) {
        kept = {};
        return;
    }
    arena.releaseAllBut(residentPsps_);
    std::uint32_t from = std::uint32_t{FirstArenaSegment} * 16, to = std::uint32_t{ArenaEnd} * 16;
    for (unsigned v = 0; v < 256; ++v) {
        std::uint32_t target = Processor::linear(cpu.read16(v * 4 + 2), cpu.read16(v * 4));
        if (target < from || target >= to) continue;
        if (std::find(residentPsps_.begin(), residentPsps_.end(), arena.ownerAt(target)) !=
            residentPsps_.end())
            continue;
        cpu.write16(v * 4, static_cast<std::uint16_t>(StubBase + v * 4));
        cpu.write16(v * 4 + 2, RomSegment);
    }
    auto memory = cpu.memory();
    kept.memory.assign(memory.begin(), memory.begin() + to);
    kept.programs = residentPsps_;
}

}  // namespace pc::cpu
