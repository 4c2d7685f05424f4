#pragma once
// The BIOS diskette services over image files. A drive's diskette is its image file: no file
// is an empty drive (status 80h), a file the user may not write is a write-protected diskette
// (status 03h on writing and formatting). The user may swap or edit the image between
// requests. Sector addresses are checked
// against the geometry the drive is set to (status 04h outside it); that geometry is the
// media type set for formatting (17h, 18h) or, until then, the one the diskette itself shows
// (its boot sector's parameters, else its size, else the drive's largest). Between requests
// the image stays open while its path names the same file; each request looks at the path
// first, so a swapped, removed or protected image shows at once; within a hold (one DOS call)
// it looks once.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/diskette.h"
#include "pc/fat12/diskette_image.h"

namespace pc {

// Faults a real drive shows only by chance, made to order for tests.
struct DisketteFaults {
    struct BadTrack {
        std::uint8_t cylinder = 0;
        std::uint8_t head = 0;
        bool failsFormat = false;  // else formatting works and verifying fails
        std::uint8_t status = diskette_status::CrcError;
        int failures = -1;  // attempts that fail before the track works; -1 = every attempt
    };
    std::vector<BadTrack> badTracks;
    bool noSetMediaType = false;     // an older BIOS without function 18h
    bool noSetDiskType = false;      // nor function 17h
    bool noDriveParameters = false;  // nor function 08h
    bool driveMissing = false;       // the drive is not there at all
    std::uint8_t writeStatus = 0;    // when not 0, every sector write fails with it
};

class ImageDisketteBios final : public DisketteBios {
  public:
    // drives[0] is A:, drives[1] is B:; an empty entry is no drive.
    explicit ImageDisketteBios(std::array<std::optional<DisketteDriveConfig>, 2> drives);

    std::uint8_t reset(int drive) override;
    std::uint8_t readSectors(int drive, std::uint8_t count, std::uint8_t cylinder,
                             std::uint8_t head, std::uint8_t sector,
                             std::span<std::byte> buffer) override;
    std::uint8_t writeSectors(int drive, std::uint8_t count, std::uint8_t cylinder,
                              std::uint8_t head, std::uint8_t sector,
                              std::span<const std::byte> data) override;
    std::uint8_t verifySectors(int drive, std::uint8_t count, std::uint8_t cylinder,
                               std::uint8_t head, std::uint8_t sector) override;
    std::uint8_t formatTrack(int drive, std::uint8_t count, std::uint8_t cylinder,
                             std::uint8_t head, std::span<const std::byte> addressFields) override;
    DriveParameters readDriveParameters(int drive) override;
    DiskTypeAnswer readDiskType(int drive) override;
    std::uint8_t setDiskType(int drive, std::uint8_t diskType) override;
    std::uint8_t setMediaType(int drive, std::uint8_t lastCylinder,
                              std::uint8_t sectorsPerTrack) override;
    DisketteParameterTable& parameterTable() override { return table_; }
    Staging beginStaging(int drive, std::uint64_t bytes, std::uint8_t& status) override;
    std::uint8_t endStaging(int drive, bool keep) override;
    std::uint8_t syncMedia(int drive) override;
    void holdMedia(int drive) override;
    void releaseMedia(int drive) override;

    // Puts another image file in the drive (the old one is simply no longer used).
    void insert(int drive, std::filesystem::path image);
    std::optional<DisketteDriveConfig> config(int drive) const;
    // The geometry reading and writing are checked against now (none while the drive is
    // empty).
    std::optional<DisketteGeometry> mediaGeometry(int drive);

    DisketteFaults& faults(int drive);
    // How long an image must have stood unchanged before the sectors read from it are kept
    // from one request to the next (see diskette_image::HeldImage); tests set it lower.
    void setSettleTime(std::chrono::nanoseconds t) {
        for (auto& u : units_) u.held.setSettleTime(t);
    }

  private:
    struct Unit {
        std::optional<DisketteDriveConfig> config;
        // The geometry requests are checked against and the identity of the image it holds
        // for: found on the diskette, or laid down by formatting, kept until the image changes.
        std::optional<DisketteGeometry> media;
        std::uint64_t mediaFor = 0;
        bool mediaFormatted = false;
        // The media type set for formatting (17h, 18h); it holds for reading and writing only
        // once a track has been formatted with it.
        std::optional<DisketteGeometry> requested;
        std::uint64_t requestedFor = 0;
        DisketteFaults faults;
        std::optional<std::filesystem::path> stagedFor;  // the real image while staging
        // While staging: the byte the stand-in was filled with, and which of its sectors
        // have been written since (formatting a track that still holds that byte throughout
        // with that same byte changes nothing, and is not written again).
        std::optional<std::uint8_t> standInFiller;
        std::vector<bool> standInWritten;
        // The image file, open from one request to the next while it stays the same file.
        diskette_image::HeldImage held;
        // While held, the image as the first request of the hold found it, and whether the
        // hold has written to it since (its stamps are then taken again at the end).
        int holds = 0;
        std::optional<diskette_image::ImageState> heldState;
        bool wroteWhileHeld = false;
        // Tracks formatted during the hold, by cylinder * heads + head: nobody else writes to
        // a held diskette, so verifying one of them cannot find other bytes than we wrote.
        std::vector<bool> formattedWhileHeld;
        std::vector<std::byte> scratch;  // a track's bytes for formatting and verifying
    };
    Unit* unit(int drive);
    // The image's state now, or as found at the start of the hold.
    diskette_image::ImageState look(Unit& u);
    std::uint8_t writeImage(Unit& u, const diskette_image::ImageState& state, std::uint64_t offset,
                            std::span<const std::byte> data, diskette_image::ImageState& after);
    bool holdsFiller(const Unit& u, std::uint64_t offset, std::size_t bytes) const;
    std::optional<DisketteGeometry> currentGeometry(Unit& u, diskette_image::ImageState& state,
                                                    bool formatting = false);
    std::uint8_t requestMedia(Unit& u, DisketteGeometry g);
    void wrote(Unit& u, bool bootSector, const diskette_image::ImageState& after);
    std::uint8_t trackFault(Unit& u, std::uint8_t cylinder, std::uint8_t head, bool formatting);

    std::array<Unit, 2> units_;
    DisketteParameterTable table_;
};

}  // namespace pc
