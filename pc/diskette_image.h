#pragma once
// The image file that stands for the diskette in a drive: what state the "diskette" is in
// (absent, write-protected, writable), byte access at an offset, and the geometries a drive
// type can read. Answers are BIOS status bytes. The file is opened for each access only.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "pc/diskette.h"

namespace pc::diskette_image {

enum class Presence : std::uint8_t { Absent, WriteProtected, Writable };

struct ImageState {
    Presence presence = Presence::Absent;
    std::uint64_t size = 0;
    // Changes whenever the file is replaced or changed (device, inode, size, modification).
    std::uint64_t identity = 0;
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
