#pragma once
// An open file on a FAT12 volume. It remembers where its directory entry lies and reads the
// entry, the table and the chain afresh at every request; every write goes through to the
// data, the table copies and the entry (size, first cluster, time of last writing) before it
// returns. A write that runs out of clusters writes what fits and says so by its count.

#include <functional>
#include <memory>

#include "pc/dos/drive.h"
#include "pc/fat12/fat12_directory.h"
#include "pc/fat12/fat12_volume.h"

namespace pc {

struct Fat12Shared {
    Fat12Shared(DisketteBios& bios, int unit) : volume(bios, unit) {}
    Fat12Volume volume;
    std::function<DosFileTime()> now = hostFileTime;
};

class Fat12File final : public DriveFile {
  public:
    Fat12File(std::shared_ptr<Fat12Shared> shared, std::uint32_t entrySector,
              std::size_t entryIndex, ShortName name, OpenMode mode);

    DosResult<std::size_t> read(std::span<std::byte> buffer) override;
    DosResult<std::size_t> write(std::span<const std::byte> data) override;
    DosResult<std::uint32_t> seek(std::int64_t offset, SeekOrigin origin) override;
    DosResult<DosFileTime> writtenTime() override;
    DosError setWrittenTime(DosFileTime t) override;
    DosError close() override;
    DosError flush() override { return shared_->volume.sync(); }

  private:
    // The entry's sector as read at the start of a request.
    struct EntrySector {
        std::array<std::byte, Fat12SectorSize> bytes{};
        DirEntryView view() {
            return DirEntryView(std::span<std::byte, 32>(bytes.data() + index * 32, 32));
        }
        std::size_t index = 0;
    };
    // Reads the entry afresh and checks it is still this file's; `table` reads the volume's
    // table afresh too, for requests that follow the file's chain.
    DosError begin(EntrySector& entry, bool table = true);
    DosError storeEntry(EntrySector& entry);
    DosResult<std::size_t> writeAt(EntrySector& entry, std::uint32_t offset,
                                   std::span<const std::byte> data);
    DosError truncateAt(EntrySector& entry, std::uint32_t length);

    std::shared_ptr<Fat12Shared> shared_;
    std::uint32_t entrySector_;
    std::size_t entryIndex_;
    ShortName name_;
    OpenMode mode_;
    std::uint32_t position_ = 0;
    bool closed_ = false;
    bool timeFixed_ = false;  // set explicitly: later writes keep it
};

// Moves bytes between a buffer and a chain's clusters from a byte offset on, merging
// neighbouring sectors into one request and keeping the untouched parts of edge sectors.
DosError readChain(Fat12Volume& volume, std::span<const std::uint16_t> chain, std::uint32_t offset,
                   std::span<std::byte> out);
DosError writeChain(Fat12Volume& volume, std::span<const std::uint16_t> chain, std::uint32_t offset,
                    std::span<const std::byte> data);

}  // namespace pc
