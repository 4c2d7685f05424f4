#pragma once
// The four diskette layouts FormatFloppy writes, each a 35-byte template: the format gap
// length, the number of cylinders and of root directory sectors, then the first 32 bytes of
// the boot record (jump, OEM name, BIOS parameter block). Also the rest of the boot record:
// the code that prints the boot message, waits for a key and restarts the machine.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace format {

struct BootTemplate {
    std::uint16_t capacity = 0;  // kilobytes
    std::array<std::uint8_t, 35> bytes{};

    std::uint8_t gapLength() const { return bytes[0]; }
    std::uint8_t cylinders() const { return bytes[1]; }
    std::uint8_t rootDirectorySectors() const { return bytes[2]; }
    // The boot record's first 32 bytes.
    std::span<const std::uint8_t, 32> bootRecordStart() const {
        return std::span<const std::uint8_t, 32>(bytes.data() + 3, 32);
    }
    std::uint8_t sectorsPerCluster() const { return bytes[3 + 13]; }
    std::uint16_t reservedSectors() const { return word(14); }
    std::uint8_t tables() const { return bytes[3 + 16]; }
    std::uint16_t rootEntries() const { return word(17); }
    std::uint16_t totalSectors() const { return word(19); }
    std::uint8_t mediaDescriptor() const { return bytes[3 + 21]; }
    std::uint16_t sectorsPerTable() const { return word(22); }
    std::uint16_t sectorsPerTrack() const { return word(24); }
    std::uint16_t heads() const { return word(26); }

  private:
    std::uint16_t word(std::size_t bootOffset) const {
        return static_cast<std::uint16_t>(bytes[3 + bootOffset] | bytes[4 + bootOffset] << 8);
    }
};

extern const BootTemplate Template360;
extern const BootTemplate Template1200;
extern const BootTemplate Template720;
extern const BootTemplate Template1440;

inline constexpr std::size_t BootRecordSize = 512;
inline constexpr std::size_t BootCodeOffset = 0x30;
inline constexpr std::size_t BootMessageOffset = 0x5B;
inline constexpr std::size_t BootNoteOffset = 0xE9;

extern const std::array<std::uint8_t, 43> BootCode;
extern const std::array<std::uint8_t, 142> BootMessage;
// Bytes the boot code never prints.
extern const std::array<std::uint8_t, 36> BootNote;

// The 512-byte boot record of a template, into out (at least 512 bytes).
void buildBootRecord(const BootTemplate& t, std::span<std::byte> out);

}  // namespace format
