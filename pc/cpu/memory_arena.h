#pragma once
// Conventional memory as DOS hands it out: a chain of memory control blocks in program
// memory itself (signature 'M', or 'Z' for the last; owner PSP, 0 when free; size in
// paragraphs; eight-byte name), so programs that walk the chain see what DOS would show.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "pc/cpu/processor.h"

namespace pc::cpu {

// The error codes of the memory functions (48h-4Ah).
inline constexpr std::uint16_t ArenaTrashed = 7;
inline constexpr std::uint16_t NotEnoughMemory = 8;
inline constexpr std::uint16_t BadBlock = 9;
// The owner DOS gives its own blocks.
inline constexpr std::uint16_t DosOwner = 8;

struct ArenaAnswer {
    std::uint16_t segment = 0;  // the block's first paragraph (its MCB is one below)
    std::uint16_t error = 0;    // 0, or one of the codes above
    std::uint16_t largest = 0;  // on NotEnoughMemory: the largest block there is
};

class MemoryArena {
  public:
    // One free block from `first` (its MCB) to `end` (exclusive, e.g. A000h).
    MemoryArena(Processor& cpu, std::uint16_t first, std::uint16_t end);

    ArenaAnswer allocate(std::uint16_t paragraphs, std::uint16_t owner);
    ArenaAnswer resize(std::uint16_t segment, std::uint16_t paragraphs);
    std::uint16_t release(std::uint16_t segment);  // 0 or an error code
    void releaseOwnedBy(std::uint16_t owner);
    // Frees every block but DOS's own and those the `kept` PSPs own.
    void releaseAllBut(std::span<const std::uint16_t> kept);
    // The owner of the block that holds a linear address; 0 when free or outside.
    std::uint16_t ownerAt(std::uint32_t linear) const;
    std::uint16_t largestFree();
    void setOwner(std::uint16_t segment, std::uint16_t owner);
    void setName(std::uint16_t segment, std::string_view name);
    std::uint16_t sizeOf(std::uint16_t segment) const;
    std::uint16_t first() const { return first_; }

  private:
    struct Block {
        std::uint16_t mcb;
        char signature;
        std::uint16_t owner;
        std::uint16_t size;
    };
    Block at(std::uint16_t mcb) const;
    void put(const Block& b);
    // Joins each free block with the free blocks after it; false when the chain is broken.
    bool coalesce();
    bool valid(std::uint16_t segment) const;
    void releaseWhere(const std::function<bool(std::uint16_t owner)>& free);

    Processor& cpu_;
    std::uint16_t first_;
    std::uint16_t end_;
};

}  // namespace pc::cpu
