#pragma once
// The image file that stands for the diskette in a drive: what state the "diskette" is in
// (absent, write-protected, writable), byte access at an offset, and the geometries a drive
// type can read. Answers are BIOS status bytes. A HeldImage keeps the file open from one
// access to the next while the path still names that same file.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "pc/diskette.h"

namespace pc::diskette_image {

enum class Presence : std::uint8_t { Absent, WriteProtected, Writable };

struct ImageState {
    Presence presence = Presence::Absent;
    std::uint64_t size = 0;
    // Changes whenever the file is replaced or changed (device, inode, size, modification
    // and change times): the drive's change line.
    std::uint64_t identity = 0;
    // The file itself, whatever is written into it.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // The file's last change (contents or attributes), on the host's real-time clock.
    std::chrono::nanoseconds changed{0};
};

ImageState inspect(const std::filesystem::path& image);

// Reads bytes at offset; a range beyond the end of the file is an unformatted part of the
// diskette (sector not found).
std::uint8_t readAt(const std::filesystem::path& image, std::uint64_t offset,
                    std::span<std::byte> out);
// Writes bytes at offset of an image last seen in state `known`; a range beyond its end is
// sector not found. `after` is the image's state once written.
std::uint8_t writeAt(const std::filesystem::path& image, const ImageState& known,
                     std::uint64_t offset, std::span<const std::byte> data, ImageState& after);
// The same accesses through one descriptor kept open for as long as the path, as `state`
// (just inspected) shows it, names the file it was opened on: swapping the diskette (another
// file at the path) or taking it out opens afresh or fails, as with a file opened each time.
// The sectors read are kept while the change line (the state's identity) says the image is
// unchanged, as long as it had stood unchanged for the settle time when they were read: a
// change made later, by anyone, then always gets another identity, and drops them. Any write
// through the held image drops them too.
class HeldImage {
  public:
    HeldImage() = default;
    ~HeldImage();
    HeldImage(const HeldImage&) = delete;
    HeldImage& operator=(const HeldImage&) = delete;

    std::uint8_t readAt(const std::filesystem::path& image, const ImageState& state,
                        std::uint64_t offset, std::span<std::byte> out);
    // `after`, when given, receives the image's state once written.
    std::uint8_t writeAt(const std::filesystem::path& image, const ImageState& known,
                         std::uint64_t offset, std::span<const std::byte> data, ImageState* after);
    // The state of the file held open (none open: absent).
    ImageState heldState() const;
    // Makes what was written to the file at `image` reach the disk: 0, the errno of a failed
    // sync, or -1 when there is no file to sync.
    int sync(const std::filesystem::path& image);
    // Lets the file go (the next access opens it again).
    void release();
    // How long the image must have stood unchanged for its sectors to be kept (3 s: the
    // coarsest clock of the file systems Linux mounts); tests set it lower.
    void setSettleTime(std::chrono::nanoseconds t) { settle_ = t; }

  private:
    // Serves `out` from the sectors kept for `state`, reading what is not kept yet; false
    // when nothing may be kept for that state.
    bool readKept(int fd, const ImageState& state, std::uint64_t offset, std::span<std::byte> out,
                  std::uint8_t& status);
    void dropKept();

    // The descriptor for the file `state` describes, opened for writing when asked; -1 with
    // the BIOS status when it cannot be had.
    int descriptor(const std::filesystem::path& image, const ImageState& state, bool writing,
                   std::uint8_t& status);

    int fd_ = -1;
    std::filesystem::path path_;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    bool writable_ = false;
    std::chrono::nanoseconds settle_ = std::chrono::seconds(3);
    // The sectors kept, for the identity keptFor_ (0: none), which of them are read.
    std::uint64_t keptFor_ = 0;
    std::uint64_t keptSize_ = 0;
    std::unique_ptr<std::byte[]> kept_;
    std::vector<bool> known_;
};

// Grows a shorter file with zeros or cuts a longer one down to size; `state` follows.
std::uint8_t resizeTo(const std::filesystem::path& image, ImageState& state, std::uint64_t size,
                      bool grow, bool shrink);

// The media a drive type reads and formats, largest first.
std::vector<DisketteGeometry> acceptedGeometries(DisketteDriveType type);
bool accepts(DisketteDriveType type, DisketteGeometry g);

// The geometry a diskette shows: the parameters in its boot sector when the drive takes
// them, else its size when that is a capacity the drive takes.
std::optional<DisketteGeometry> geometryFromBootSector(DisketteDriveType type,
                                                       std::span<const std::byte> sector);
std::optional<DisketteGeometry> geometryFromSize(DisketteDriveType type, std::uint64_t size);

}  // namespace pc::diskette_image
