#pragma once
// The diskette services of the BIOS (interrupt 13h, drives A: and B:) and the diskette
// parameter table behind interrupt vector 1Eh. Every function takes the drive number as DL
// holds it (0 = A, 1 = B) and returns the BIOS status byte that AH holds afterwards (0 = done).
// Cylinder, head and sector are CH, DH and CL; sectors count from 1.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

namespace pc {

class Drive;

// Drive types as function 08h reports them in BL.
enum class DisketteDriveType : std::uint8_t {
    None = 0,
    K360 = 1,   // 5.25-inch double density
    M1_2 = 2,   // 5.25-inch high density
    K720 = 3,   // 3.5-inch double density
    M1_44 = 4,  // 3.5-inch high density
    M2_88 = 5,  // 3.5-inch extra density
};

// Status bytes of the diskette services.
namespace diskette_status {
inline constexpr std::uint8_t Ok = 0x00;
inline constexpr std::uint8_t BadCommand = 0x01;  // invalid function or parameter
inline constexpr std::uint8_t AddressMarkNotFound = 0x02;
inline constexpr std::uint8_t WriteProtected = 0x03;
inline constexpr std::uint8_t SectorNotFound = 0x04;
inline constexpr std::uint8_t MediaChanged = 0x06;
inline constexpr std::uint8_t MediaTypeNotAvailable = 0x0C;
inline constexpr std::uint8_t CrcError = 0x10;
inline constexpr std::uint8_t ControllerFailure = 0x20;
inline constexpr std::uint8_t SeekFailed = 0x40;
inline constexpr std::uint8_t Timeout = 0x80;  // drive not ready: no diskette, door open
}  // namespace diskette_status

struct DisketteGeometry {
    std::uint8_t cylinders = 0;
    std::uint8_t heads = 0;
    std::uint8_t sectorsPerTrack = 0;

    std::uint32_t totalSectors() const {
        return std::uint32_t{cylinders} * heads * sectorsPerTrack;
    }
    friend bool operator==(const DisketteGeometry&, const DisketteGeometry&) = default;
};

// The largest media a drive type takes (what function 08h reports).
DisketteGeometry nativeGeometry(DisketteDriveType type);

// One diskette drive of the machine: its type and the image file that is its diskette
// (no file = no diskette; a file the user cannot write = a write-protected diskette).
struct DisketteDriveConfig {
    DisketteDriveType type = DisketteDriveType::M1_44;
    std::filesystem::path image;
};

// Function 08h.
struct DriveParameters {
    std::uint8_t status = diskette_status::Ok;
    std::uint8_t driveType = 0;  // BL
    std::uint16_t cx = 0;        // CH = last cylinder, CL = last sector (bits 6-7: cylinder 8-9)
    std::uint8_t lastHead = 0;   // DH
    std::uint8_t drives = 0;     // DL: number of diskette drives
};

// Function 15h.
struct DiskTypeAnswer {
    std::uint8_t status = diskette_status::Ok;
    // AH: 0 no drive, 1 diskette drive without change line, 2 with change line, 3 fixed disk.
    std::uint8_t type = 0;
};

// The 11-byte table that interrupt vector 1Eh points to.
struct DisketteParameterTable {
    static constexpr std::size_t SectorsPerTrack = 4;  // last sector number of a track
    static constexpr std::size_t GapLength = 5;        // read/write gap
    static constexpr std::size_t FormatGapLength = 7;
    static constexpr std::size_t FormatFiller = 8;

    // The usual 1.44 MB values.
    std::array<std::uint8_t, 11> bytes{0xDF, 0x02, 0x25, 0x02, 0x12, 0x1B,
                                       0xFF, 0x6C, 0xF6, 0x0F, 0x08};
};

class DisketteBios {
  public:
    virtual ~DisketteBios() = default;

    virtual std::uint8_t reset(int drive) = 0;  // 00h
    // 02h: count sectors of one track from (cylinder, head, sector) into buffer (count x 512).
    virtual std::uint8_t readSectors(int drive, std::uint8_t count, std::uint8_t cylinder,
                                     std::uint8_t head, std::uint8_t sector,
                                     std::span<std::byte> buffer) = 0;
    // 03h: the same for writing.
    virtual std::uint8_t writeSectors(int drive, std::uint8_t count, std::uint8_t cylinder,
                                      std::uint8_t head, std::uint8_t sector,
                                      std::span<const std::byte> data) = 0;
    // 04h: checks that the sectors can be read.
    virtual std::uint8_t verifySectors(int drive, std::uint8_t count, std::uint8_t cylinder,
                                       std::uint8_t head, std::uint8_t sector) = 0;
    // 05h: address fields are 4 bytes per sector: cylinder, head, sector, size code (2 = 512).
    virtual std::uint8_t formatTrack(int drive, std::uint8_t count, std::uint8_t cylinder,
                                     std::uint8_t head,
                                     std::span<const std::byte> addressFields) = 0;
    virtual DriveParameters readDriveParameters(int drive) = 0;  // 08h
    virtual DiskTypeAnswer readDiskType(int drive) = 0;          // 15h
    // 17h: 1 = 360 KB in a 360 KB drive, 2 = 360 KB in a 1.2 MB drive,
    // 3 = 1.2 MB in a 1.2 MB drive, 4 = 720 KB in a 720 KB or 1.44 MB drive.
    virtual std::uint8_t setDiskType(int drive, std::uint8_t diskType) = 0;
    // 18h: CH = last cylinder, CL = sectors per track.
    virtual std::uint8_t setMediaType(int drive, std::uint8_t lastCylinder,
                                      std::uint8_t sectorsPerTrack) = 0;

    // The table interrupt vector 1Eh points to; programs may change it.
    virtual DisketteParameterTable& parameterTable() = 0;

    // Not a BIOS service: a whole-diskette rewrite (a format) done on a stand-in, so that one
    // that fails leaves the diskette as it was. After beginStaging answers Staged, every
    // request for the drive goes to a blank diskette of `bytes` (a format writes every track,
    // so nothing of the old one is needed) until endStaging, which puts it in place whole when
    // `keep` (answering a status byte) or throws it away. A drive that cannot stage (a device,
    // a protected or missing diskette) answers NotPossible and is written directly; Failed
    // means the stand-in could not be made (`status` says why). The stand-in has room for
    // `bytes` from the start, so a host disk that fills up stops the format before it starts
    // instead of showing as bad tracks.
    enum class Staging : std::uint8_t { Staged, NotPossible, Failed };
    virtual Staging beginStaging(int drive, std::uint64_t bytes, std::uint8_t& status) {
        (void)drive;
        (void)bytes;
        status = diskette_status::Ok;
        return Staging::NotPossible;
    }
    virtual std::uint8_t endStaging(int drive, bool keep) {
        (void)drive;
        (void)keep;
        return diskette_status::Ok;
    }
    // Not a BIOS service either: everything written so far reaches the medium itself, so that
    // the order of writes the FAT12 volume relies on holds through a power cut.
    virtual std::uint8_t syncMedia(int drive) {
        (void)drive;
        return diskette_status::Ok;
    }
    // Nor these: the requests between holdMedia and releaseMedia make one DOS call (or one
    // format on a stand-in), for which the diskette is looked at once, at the first request,
    // instead of at every one; a swap shows at the next call. Holds nest.
    virtual void holdMedia(int drive) { (void)drive; }
    virtual void releaseMedia(int drive) { (void)drive; }
};

// Holds the diskette in a drive for the life of the object.
class MediaHold {
  public:
    MediaHold(DisketteBios& bios, int drive) : bios_(bios), drive_(drive) {
        bios_.holdMedia(drive_);
    }
    ~MediaHold() { bios_.releaseMedia(drive_); }
    MediaHold(const MediaHold&) = delete;
    MediaHold& operator=(const MediaHold&) = delete;

  private:
    DisketteBios& bios_;
    int drive_;
};

// A DOS drive over the FAT12 volume of the diskette in drive `unit` (0 = A, 1 = B), reached
// through the sector functions of the BIOS. Nothing is cached between requests.
std::unique_ptr<Drive> makeFat12Drive(DisketteBios& bios, int unit);

}  // namespace pc
