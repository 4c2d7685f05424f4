#pragma once
// The FAT12 volume on a diskette, reached through the BIOS sector functions: the boot
// sector's parameter block, checked before anything is trusted, sector access by logical
// sector number, and the file allocation table. Nothing survives between requests:
// refresh() reads the boot sector and the table afresh, and every change of the table is
// written to all of its copies before the request ends, so outside tools see it at once.
// Within one request the diskette is held: the image is looked at once, at its start.
// A damaged volume gives DOS errors, never an access outside the volume.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pc/diskette.h"
#include "pc/dos/dos_types.h"

namespace pc {

inline constexpr std::size_t Fat12SectorSize = 512;

struct BiosParameterBlock {
    std::uint8_t sectorsPerCluster = 0;
    std::uint16_t reservedSectors = 0;
    std::uint8_t fats = 0;
    std::uint16_t rootEntries = 0;
    std::uint32_t totalSectors = 0;
    std::uint8_t media = 0;
    std::uint16_t sectorsPerFat = 0;
    std::uint16_t sectorsPerTrack = 0;
    std::uint16_t heads = 0;
    friend bool operator==(const BiosParameterBlock&, const BiosParameterBlock&) = default;

    std::uint32_t rootStart() const {
        return reservedSectors + std::uint32_t{fats} * sectorsPerFat;
    }
    std::uint32_t rootSectors() const { return (std::uint32_t{rootEntries} * 32 + 511) / 512; }
    std::uint32_t dataStart() const { return rootStart() + rootSectors(); }
    // Data clusters; the valid cluster numbers are 2 to clusterCount() + 1.
    std::uint32_t clusterCount() const { return (totalSectors - dataStart()) / sectorsPerCluster; }
};

// The parameter block of a boot sector, or UnknownMedia when it does not describe a FAT12
// volume this drive can hold.
DosResult<BiosParameterBlock> parseBootSector(std::span<const std::byte> sector);

// The device error a BIOS status stands for.
DosError dosErrorOfBiosStatus(std::uint8_t status, bool writing);

// What a damaged volume answers: chains that loop or leave the disk, entries out of range.
inline constexpr DosError VolumeDamaged = DosError::GeneralFailure;

namespace fat_entry {
inline constexpr std::uint16_t Free = 0x000;
inline constexpr std::uint16_t Bad = 0xFF7;
inline constexpr std::uint16_t EndOfChain = 0xFFF;
constexpr bool isEnd(std::uint16_t v) {
    return v >= 0xFF8;
}
}  // namespace fat_entry

class Fat12Volume {
  public:
    Fat12Volume(DisketteBios& bios, int unit) : bios_(&bios), unit_(unit) {}

    // The diskette held for the requests of one DOS call (looked at once, not at each).
    [[nodiscard]] MediaHold hold() { return MediaHold(*bios_, unit_); }
    // Reads the boot sector and the first table copy; drops any change not yet written.
    DosError refresh();
    const BiosParameterBlock& bpb() const { return bpb_; }

    DosError readSectors(std::uint32_t lba, std::uint32_t count, std::span<std::byte> out);
    DosError writeSectors(std::uint32_t lba, std::uint32_t count, std::span<const std::byte> data);

    std::uint32_t clusterBytes() const { return std::uint32_t{bpb_.sectorsPerCluster} * 512; }
    bool validCluster(std::uint32_t cluster) const {
        return cluster >= 2 && cluster <= bpb_.clusterCount() + 1;
    }
    std::uint32_t clusterSector(std::uint16_t cluster) const {
        return bpb_.dataStart() + (cluster - 2u) * bpb_.sectorsPerCluster;
    }

    std::uint16_t entry(std::uint16_t cluster) const;
    void setEntry(std::uint16_t cluster, std::uint16_t value);

    // The clusters of a chain from its first (0 = no clusters); VolumeDamaged when the chain
    // loops, runs into a free or bad cluster or leaves the disk.
    DosResult<std::vector<std::uint16_t>> chain(std::uint16_t first) const;
    // The chain as this request left it, so that the next request finding the table byte for
    // byte as written gets it without walking the table again.
    void keepChain(std::uint16_t first, std::span<const std::uint16_t> clusters) const;
    // Takes a free cluster, the first after `near` when there is one, and marks it the end of
    // a chain; none when the disk is full.
    std::optional<std::uint16_t> allocate(std::uint16_t near = 0);
    void release(std::span<const std::uint16_t> clusters);
    std::uint16_t freeClusters() const;

    // Writes the changed table sectors to every copy.
    DosError flush();
    // Makes every write so far reach the medium (a power cut then keeps them).
    DosError sync();

  private:
    DisketteBios* bios_;
    int unit_;
    BiosParameterBlock bpb_;
    std::vector<std::byte> fat_;
    std::vector<bool> dirty_;  // per table sector
    std::uint16_t nextFree_ = 2;
    // The last chain walked or kept, with the layout and table it holds for.
    struct KnownChain {
        BiosParameterBlock bpb;
        std::vector<std::byte> fat;
        std::uint16_t first = 0;
        std::vector<std::uint16_t> clusters;
    };
    mutable KnownChain known_;
};

}  // namespace pc
