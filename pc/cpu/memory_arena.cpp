#include "pc/cpu/memory_arena.h"

#include <algorithm>

namespace pc::cpu {

MemoryArena::MemoryArena(Processor& cpu, std::uint16_t first, std::uint16_t end)
    : cpu_(cpu), first_(first), end_(end) {
    put({first, 'Z', 0, static_cast<std::uint16_t>(end - first - 1)});
}

MemoryArena::Block MemoryArena::at(std::uint16_t mcb) const {
    auto base = Processor::linear(mcb, 0);
    return {mcb, static_cast<char>(cpu_.read8(base)), cpu_.read16(base + 1), cpu_.read16(base + 3)};
}

void MemoryArena::put(const Block& b) {
    auto base = Processor::linear(b.mcb, 0);
    cpu_.write8(base, static_cast<std::uint8_t>(b.signature));
    cpu_.write16(base + 1, b.owner);
    cpu_.write16(base + 3, b.size);
}

bool MemoryArena::coalesce() {
    std::uint16_t mcb = first_;
    for (int guard = 0; guard < 0x10000; ++guard) {
        Block b = at(mcb);
        if (b.signature != 'M' && b.signature != 'Z') return false;
        std::uint32_t next = std::uint32_t{mcb} + b.size + 1;
        if (next > end_) return false;
        if (b.signature == 'Z') return true;
        Block n = at(static_cast<std::uint16_t>(next));
        if (n.signature != 'M' && n.signature != 'Z') return false;
        if (b.owner == 0 && n.owner == 0) {
            b.size = static_cast<std::uint16_t>(b.size + n.size + 1);
            b.signature = n.signature;
            put(b);
            continue;
        }
        mcb = static_cast<std::uint16_t>(next);
    }
    return false;
}

ArenaAnswer MemoryArena::allocate(std::uint16_t paragraphs, std::uint16_t owner) {
    if (!coalesce()) return {0, ArenaTrashed, 0};
    std::uint16_t largest = 0;
    for (std::uint16_t mcb = first_;;) {
        Block b = at(mcb);
        if (b.owner == 0) {
            if (b.size >= paragraphs) {
                if (b.size > paragraphs) {
                    Block rest{static_cast<std::uint16_t>(mcb + paragraphs + 1), b.signature, 0,
                               static_cast<std::uint16_t>(b.size - paragraphs - 1)};
                    put(rest);
                    b.signature = 'M';
                    b.size = paragraphs;
                }
                b.owner = owner;
                put(b);
                return {static_cast<std::uint16_t>(mcb + 1), 0, 0};
            }
            largest = std::max(largest, b.size);
        }
        if (b.signature == 'Z') break;
        mcb = static_cast<std::uint16_t>(mcb + b.size + 1);
    }
    return {0, NotEnoughMemory, largest};
}

bool MemoryArena::valid(std::uint16_t segment) const {
    for (std::uint16_t mcb = first_;;) {
        Block b = at(mcb);
        if (b.signature != 'M' && b.signature != 'Z') return false;
        if (mcb + 1 == segment) return true;
        if (b.signature == 'Z') return false;
        std::uint32_t next = std::uint32_t{mcb} + b.size + 1;
        if (next >= end_) return false;
        mcb = static_cast<std::uint16_t>(next);
    }
}

ArenaAnswer MemoryArena::resize(std::uint16_t segment, std::uint16_t paragraphs) {
    if (!coalesce()) return {0, ArenaTrashed, 0};
    if (!valid(segment)) return {0, BadBlock, 0};
    auto mcb = static_cast<std::uint16_t>(segment - 1);
    Block b = at(mcb);
    std::uint32_t room = b.size;
    if (b.signature == 'M') {
        Block n = at(static_cast<std::uint16_t>(mcb + b.size + 1));
        if (n.owner == 0) {
            room += n.size + 1u;
            b.signature = n.signature;
            b.size = static_cast<std::uint16_t>(room);
        }
    }
    if (paragraphs > room) {
        put(b);  // the free neighbour stays joined, as DOS leaves it
        return {segment, NotEnoughMemory, static_cast<std::uint16_t>(room)};
    }
    if (paragraphs < room) {
        Block rest{static_cast<std::uint16_t>(mcb + paragraphs + 1), b.signature, 0,
                   static_cast<std::uint16_t>(room - paragraphs - 1)};
        put(rest);
        b.signature = 'M';
    }
    b.size = paragraphs;
    put(b);
    return {segment, 0, 0};
}

std::uint16_t MemoryArena::release(std::uint16_t segment) {
    if (!coalesce()) return ArenaTrashed;
    if (!valid(segment)) return BadBlock;
    Block b = at(static_cast<std::uint16_t>(segment - 1));
    b.owner = 0;
    put(b);
    return 0;
}

void MemoryArena::releaseOwnedBy(std::uint16_t owner) {
    releaseWhere([owner](std::uint16_t o) { return o == owner; });
}

void MemoryArena::releaseAllBut(std::span<const std::uint16_t> kept) {
    releaseWhere([kept](std::uint16_t o) {
        return o != 0 && o != DosOwner && std::find(kept.begin(), kept.end(), o) == kept.end();
    });
}

void MemoryArena::releaseWhere(const std::function<bool(std::uint16_t owner)>& free) {
    for (std::uint16_t mcb = first_;;) {
        Block b = at(mcb);
        if (b.signature != 'M' && b.signature != 'Z') return;
        if (b.owner != 0 && free(b.owner)) {
            b.owner = 0;
            put(b);
        }
        if (b.signature == 'Z') return;
        std::uint32_t next = std::uint32_t{mcb} + b.size + 1;
        if (next >= end_) return;
        mcb = static_cast<std::uint16_t>(next);
    }
}

std::uint16_t MemoryArena::ownerAt(std::uint32_t linear) const {
    for (std::uint16_t mcb = first_;;) {
        Block b = at(mcb);
        if (b.signature != 'M' && b.signature != 'Z') return 0;
        std::uint32_t next = std::uint32_t{mcb} + b.size + 1;
        if (linear >= std::uint32_t{mcb} * 16 + 16 && linear < next * 16) return b.owner;
        if (b.signature == 'Z' || next >= end_) return 0;
        mcb = static_cast<std::uint16_t>(next);
    }
}

std::uint16_t MemoryArena::largestFree() {
    auto a = allocate(0xFFFF, 1);
    return a.largest;
}

void MemoryArena::setOwner(std::uint16_t segment, std::uint16_t owner) {
    Block b = at(static_cast<std::uint16_t>(segment - 1));
    b.owner = owner;
    put(b);
}

void MemoryArena::setName(std::uint16_t segment, std::string_view name) {
    auto base = Processor::linear(static_cast<std::uint16_t>(segment - 1), 8);
    for (std::size_t i = 0; i < 8; ++i) {
        cpu_.write8(static_cast<std::uint32_t>(base + i),
                    i < name.size() ? static_cast<std::uint8_t>(name[i]) : std::uint8_t{0});
    }
}

std::uint16_t MemoryArena::sizeOf(std::uint16_t segment) const {
    return at(static_cast<std::uint16_t>(segment - 1)).size;
}

}  // namespace pc::cpu
