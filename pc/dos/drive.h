#pragma once
// One DOS drive: a host directory, or the FAT12 volume of a diskette image. The DOS layer
// resolves names and paths, keeps current directories and handles; a drive only serves
// requests on canonical paths below its root.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/dos/dos_types.h"

namespace pc {

// Components below the drive's root, each a valid upper-case 8.3 name as DOS shows it
// ("GAMES", "README.TXT"); empty means the root directory.
using DosPath = std::vector<std::string>;

struct DosDirEntry {
    std::string name;  // 8.3 upper case as DOS lists it; "." and ".." in subdirectories
    std::uint8_t attributes = 0;
    std::uint32_t size = 0;
    DosFileTime written;
};

enum class OpenMode : std::uint8_t { Read = 0, Write = 1, ReadWrite = 2 };
enum class SeekOrigin : std::uint8_t { Start = 0, Current = 1, End = 2 };

class DriveFile {
  public:
    virtual ~DriveFile() = default;
    // Fewer bytes than asked means end of file.
    virtual DosResult<std::size_t> read(std::span<std::byte> buffer) = 0;
    // Fewer bytes than given means the disk is full, as DOS reports it.
    virtual DosResult<std::size_t> write(std::span<const std::byte> data) = 0;
    virtual DosResult<std::uint32_t> seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual DosResult<DosFileTime> writtenTime() = 0;
    virtual DosError setWrittenTime(DosFileTime t) = 0;
    virtual DosError close() = 0;
    // Makes everything written so far survive a power cut.
    virtual DosError flush() { return DosError::None; }
    // Moves up to `max` bytes from this file's position to `to`'s without handing them to the
    // caller, where the pair allows it (two host files: the kernel moves them). Gives the
    // bytes moved, 0 at the end of this file; `full` is set when `to` ran out of room.
    // InvalidFunction when the pair cannot, and the caller reads and writes instead.
    virtual DosResult<std::size_t> copyTo(DriveFile& to, std::size_t max, bool& full) {
        (void)to;
        (void)max;
        (void)full;
        return DosError::InvalidFunction;
    }
    // The file that holds the bytes, for copyTo: a wrapper gives the file it writes through.
    virtual DriveFile& dataFile() { return *this; }
};

// A new file written beside the one it is to replace. commit() swaps it in whole and ends it;
// close() or destruction without a commit discards it, leaving the old file untouched.
class ReplacementFile : public DriveFile {
  public:
    virtual DosError commit() = 0;
    // Where the replacement creates its file, no old contents are at stake: it may then take
    // its name without first waiting for its bytes to reach the disk, as any new file does.
    virtual void skipFlushForNewFile() {}
};

// A replacement written through a file of the drive's own: reading, writing and the times go
// straight to it; what close() and commit() do is the drive's.
class ForwardingReplacement : public ReplacementFile {
  public:
    explicit ForwardingReplacement(std::unique_ptr<DriveFile> file) : file_(std::move(file)) {}

    DosResult<std::size_t> read(std::span<std::byte> buffer) override {
        return file_->read(buffer);
    }
    DosResult<std::size_t> write(std::span<const std::byte> data) override {
        return file_->write(data);
    }
    DosResult<std::uint32_t> seek(std::int64_t offset, SeekOrigin origin) override {
        return file_->seek(offset, origin);
    }
    DosResult<DosFileTime> writtenTime() override { return file_->writtenTime(); }
    DosError setWrittenTime(DosFileTime t) override { return file_->setWrittenTime(t); }
    DosError flush() override { return file_->flush(); }
    DriveFile& dataFile() override { return file_->dataFile(); }

  protected:
    std::unique_ptr<DriveFile> file_;
};

// Free space in DOS terms (function 36h).
struct DiskFreeInfo {
    std::uint16_t sectorsPerCluster = 0;
    std::uint16_t availableClusters = 0;
    std::uint16_t bytesPerSector = 0;
    std::uint16_t totalClusters = 0;
};

enum class DriveKind : std::uint8_t { HostDirectory, Diskette };

class Drive {
  public:
    virtual ~Drive() = default;
    virtual DriveKind kind() const = 0;

    // Read afresh at every call: users change files behind the desktop's back.
    virtual DosResult<std::vector<DosDirEntry>> readDirectory(const DosPath& dir) = 0;
    // The same entries with their names and attributes only (no sizes or times), for lists
    // that show names: a drive that can tell them without looking up every entry does so.
    // Read-only is in the attributes only when `readOnly` asks for it.
    virtual DosResult<std::vector<DosDirEntry>> readNames(const DosPath& dir, bool readOnly) {
        (void)readOnly;
        return readDirectory(dir);
    }
    // Attributes, size and time of one entry (the root directory has Directory set).
    virtual DosResult<DosDirEntry> stat(const DosPath& path) = 0;
    virtual DosResult<std::unique_ptr<DriveFile>> open(const DosPath& file, OpenMode mode) = 0;
    // Creates the file or cuts an existing one to length zero.
    virtual DosResult<std::unique_ptr<DriveFile>> create(const DosPath& file,
                                                         std::uint8_t attributes) = 0;
    virtual DosError remove(const DosPath& file) = 0;
    // Read-only, hidden, system and archive of a file or directory (`attributes` holds no
    // other bit; a directory keeps its Directory bit). A drive that cannot store one of them
    // refuses with AccessDenied and changes nothing.
    virtual DosError setAttributes(const DosPath& path, std::uint8_t attributes) {
        (void)path;
        (void)attributes;
        return DosError::AccessDenied;
    }
    virtual DosError rename(const DosPath& from, const DosPath& to) = 0;
    virtual DosError makeDirectory(const DosPath& dir) = 0;
    virtual DosError removeDirectory(const DosPath& dir) = 0;
    virtual DosResult<DiskFreeInfo> freeSpace() = 0;
    // An empty file in the target's directory that, once committed, takes the target's place
    // (created or replaced, its attributes and host permissions kept) so that the target holds
    // the old contents or the new, whole, at every instant, a killed process or a power cut
    // included. Drives that cannot promise that refuse.
    virtual DosResult<std::unique_ptr<ReplacementFile>> createReplacement(const DosPath& target) {
        (void)target;
        return DosError::InvalidFunction;
    }

    // The host file or directory behind a path, where there is one (host-directory drives);
    // the command interpreter runs host programs through it.
    virtual std::optional<std::filesystem::path> hostPath(const DosPath& path) = 0;

    // What makes a file the same file however it is reached (two drives over one host
    // directory, or links): none where the drive's paths are its only names.
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const Identity&) const = default;
    };
    virtual std::optional<Identity> identity(const DosPath& path) {
        (void)path;
        return std::nullopt;
    }

    // Told the count of entries read so far, every ListingStep of them, while a directory is
    // read from the medium, so that whoever waits on a long listing can show that it works.
    // A listing given again unread, or shorter than a step, tells nothing.
    static constexpr std::size_t ListingStep = 2048;
    using ListingProgress = std::function<void(std::size_t entriesRead)>;
    void setListingProgress(ListingProgress p) { listingProgress_ = std::move(p); }
    const ListingProgress& listingProgress() const { return listingProgress_; }

  protected:
    void reportListing(std::size_t entriesRead) const {
        if (listingProgress_) listingProgress_(entriesRead);
    }

  private:
    ListingProgress listingProgress_;
};

}  // namespace pc
