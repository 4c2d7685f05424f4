#pragma once
// Directories of a FAT12 volume: the fixed root area or a subdirectory's cluster chain, read
// whole into memory as 32-byte entries and written back one sector at a time. Short names are
// kept in the 11-byte blank-padded form; long-name entries that other systems add are skipped
// when listing and dropped with the entry they belong to.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/drive.h"
#include "pc/fat12/fat12_volume.h"

namespace pc {

using ShortName = std::array<char, 11>;

// "README.TXT" to "README  TXT"; "." and ".." too. None for a name DOS cannot hold.
std::optional<ShortName> toShortName(std::string_view name);
// The name as DOS lists it.
std::string displayName(const ShortName& raw);
ShortName upperCased(ShortName name);

// Packed date and time of now on the host clock.
DosFileTime hostFileTime();

// One 32-byte directory entry.
class DirEntryView {
  public:
    explicit DirEntryView(std::span<std::byte, 32> bytes) : b_(bytes) {}

    ShortName name() const;  // as stored, with 05h turned back into E5h
    // Names compare without regard to case: some systems store lower-case short names.
    bool hasName(const ShortName& upperCase) const;
    void setName(const ShortName& name);
    std::uint8_t attributes() const { return std::to_integer<std::uint8_t>(b_[11]); }
    void setAttributes(std::uint8_t a) { b_[11] = std::byte{a}; }
    std::uint16_t firstCluster() const;
    void setFirstCluster(std::uint16_t c);
    std::uint32_t size() const;
    void setSize(std::uint32_t s);
    DosFileTime written() const;
    void setWritten(DosFileTime t);

    bool isEnd() const { return b_[0] == std::byte{0x00}; }
    bool isDeleted() const { return b_[0] == std::byte{0xE5}; }
    bool isLongName() const { return (attributes() & 0x3F) == 0x0F; }
    bool isVolumeLabel() const { return !isLongName() && (attributes() & attr::VolumeLabel); }
    // A file or directory entry in use.
    bool isLive() const { return !isEnd() && !isDeleted() && !isLongName() && !isVolumeLabel(); }
    void markDeleted() { b_[0] = std::byte{0xE5}; }
    void clear();

    DosDirEntry toDosEntry() const;

  private:
    std::span<std::byte, 32> b_;
};

class Fat12Directory {
  public:
    // first = 0 is the root directory.
    static DosResult<Fat12Directory> load(Fat12Volume& volume, std::uint16_t first);

    std::uint16_t firstCluster() const { return first_; }
    std::size_t slots() const { return bytes_.size() / 32; }
    DirEntryView slot(std::size_t i);
    // Writes the sector that holds slot i.
    DosError store(Fat12Volume& volume, std::size_t i);
    std::uint32_t sectorOf(std::size_t i) const { return sectors_[i / 16]; }

    // Live entries up to the end mark.
    std::vector<std::size_t> liveSlots();
    std::optional<std::size_t> find(const ShortName& name);
    // A slot to write a new entry into; a full subdirectory grows by a cluster, a full root
    // directory is AccessDenied.
    DosResult<std::size_t> freeSlot(Fat12Volume& volume);
    // Marks slot i and the long-name entries before it deleted, and writes them.
    DosError erase(Fat12Volume& volume, std::size_t i);
    // Drops the long-name entries before slot i (its long name no longer fits its new name).
    DosError dropLongName(Fat12Volume& volume, std::size_t i);

  private:
    std::uint16_t first_ = 0;
    std::vector<std::uint32_t> sectors_;
    std::vector<std::byte> bytes_;
};

}  // namespace pc
