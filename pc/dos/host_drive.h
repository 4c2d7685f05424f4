#pragma once
// A DOS drive over a host directory. The desktop sees each host entry under its 8.3 name or a
// stable alias (see dos_names.h), with attributes read from the host: dot-files hidden, files
// the user cannot write read-only (DOS then refuses to write, truncate or delete them, even
// for the superuser), sockets, devices and fifos system. No DOS path reaches a host file
// outside the drive's directory: ".." stops at the root and symbolic links that lead out of
// it are neither listed nor followed. A missing drive directory is a drive that is not ready.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/drive.h"

namespace pc {

namespace host_drive_parts {
struct DirStamp;
}

// One entry of a host directory as DOS names it.
struct HostEntry {
    std::string hostName;
    std::string shortName;
    unsigned char type = 0;  // the directory's own word on its kind (DT_*), 0 when unknown
};

class HostDrive final : public Drive {
  public:
    explicit HostDrive(std::filesystem::path root);

    DriveKind kind() const override { return DriveKind::HostDirectory; }
    DosResult<std::vector<DosDirEntry>> readDirectory(const DosPath& dir) override;
    DosResult<std::vector<DosDirEntry>> readNames(const DosPath& dir, bool readOnly) override;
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
    std::optional<std::filesystem::path> hostPath(const DosPath& path) override;
    std::optional<Identity> identity(const DosPath& path) override;

    // How long after its last change a directory's listing of names may be kept (3 s: the
    // coarsest clock of the file systems Linux mounts); tests that wait out the clock's tick
    // themselves set it lower.
    void setSettleTime(std::chrono::nanoseconds t) { settle_ = t; }

    const std::filesystem::path& root() const { return root_; }
    // The DOS path (below this drive's root) of a host file or directory inside the drive.
    std::optional<DosPath> dosPathOf(const std::filesystem::path& host);
    // The entries of a host directory of this drive, sorted bytewise, with their DOS names.
    DosResult<std::vector<HostEntry>> listHost(const std::string& hostDir);

  private:
    struct Located;
    DosResult<std::string> realRoot(bool look = true) const;
    DosResult<Located> locate(const DosPath& path, bool lastMayBeMissing);
    // A directory to list, looked up and opened; a missing one is a path not found.
    struct Listing;
    DosResult<Listing> openListing(const DosPath& dir);
    DosResult<std::vector<HostEntry>> listAt(int dirfd, const std::string& hostDir,
                                             const std::string& root);
    bool settled(const host_drive_parts::DirStamp& stamp) const;

    // Names kept across requests (see host_drive_kept.cpp): a listing given again while its
    // directory stands unchanged, and the host name behind one short name.
    using Names = std::shared_ptr<const std::vector<HostEntry>>;
    DosResult<Names> readAndKeep(int dirfd, const std::string& hostDir, const std::string& root,
                                 host_drive_parts::DirStamp* at = nullptr);
    DosResult<Names> keptHost(int dirfd, const std::string& hostDir, const std::string& root);
    DosResult<std::string> hostNameOf(const std::string& root, const std::string& hostDir,
                                      const std::string& shortName,
                                      std::optional<host_drive_parts::DirStamp>& at);
    bool sawLinks_ = false;  // the last listing met links or entries of unknown kind
    std::chrono::nanoseconds settle_ = std::chrono::seconds(3);
    std::filesystem::path root_;
    mutable std::string plainRoot_;  // the root's path, once it is known to hold no link
};

// Free space in DOS terms from the host's byte counts: 512-byte sectors, the fewest
// sectors per cluster (a power of two up to 64) that keep the clusters within 65,535.
DiskFreeInfo dosFreeSpace(std::uint64_t availableBytes, std::uint64_t totalBytes);

}  // namespace pc
