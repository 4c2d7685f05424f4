#pragma once
// A DOS drive over the FAT12 volume of a diskette. Each request reads what it needs from the
// diskette afresh and writes every change through before it returns, so the user may swap the
// diskette between requests and outside tools see each change at once. Missing or protected
// diskettes answer with the DOS device errors; a damaged volume with DOS errors.

#include <functional>
#include <memory>

#include "pc/diskette.h"
#include "pc/dos/drive.h"
#include "pc/fat12/fat12_file.h"

namespace pc {

class Fat12Drive final : public Drive {
  public:
    Fat12Drive(DisketteBios& bios, int unit);

    // The clock that stamps the time of last writing (the host's local time by default).
    void setClock(std::function<DosFileTime()> now);

    DriveKind kind() const override { return DriveKind::Diskette; }
    DosResult<std::vector<DosDirEntry>> readDirectory(const DosPath& dir) override;
    DosResult<DosDirEntry> stat(const DosPath& path) override;
    DosResult<std::unique_ptr<DriveFile>> open(const DosPath& file, OpenMode mode) override;
    DosResult<std::unique_ptr<DriveFile>> create(const DosPath& file,
                                                 std::uint8_t attributes) override;
    DosError remove(const DosPath& file) override;
    DosError setAttributes(const DosPath& path, std::uint8_t attributes) override;
    DosError rename(const DosPath& from, const DosPath& to) override;
    DosError makeDirectory(const DosPath& dir) override;
    DosError removeDirectory(const DosPath& dir) override;
    DosResult<DiskFreeInfo> freeSpace() override;
    DosResult<std::unique_ptr<ReplacementFile>> createReplacement(const DosPath& target) override;
    std::optional<std::filesystem::path> hostPath(const DosPath&) override { return std::nullopt; }

  private:
    // An entry found in its parent directory.
    struct Found {
        Fat12Directory parent;
        std::optional<std::size_t> slot;  // none: the parent has no such entry
        ShortName name{};
    };
    DosResult<Fat12Directory> directory(const DosPath& dir);
    DosResult<Found> lookup(const DosPath& path);
    // An entry that must be there: `missing` when the parent has none of that name.
    DosResult<Found> existing(const DosPath& path, DosError missing);
    // Removes the entry and frees the clusters of the chain that starts at firstCluster.
    DosError eraseWithChain(Found& found, std::uint16_t firstCluster);
    std::unique_ptr<DriveFile> handle(Found& found, OpenMode mode);
    DosError swapIn(const DosPath& dir, const ShortName& temporary, const ShortName& target,
                    bool flushNew);
    void removeAbandonedTemporaries(const DosPath& dir);

    std::shared_ptr<Fat12Shared> shared_;
    int openReplacements_ = 0;
};

}  // namespace pc
