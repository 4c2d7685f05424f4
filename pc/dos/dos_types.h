#pragma once
// The vocabulary DOS uses for its answers: extended error codes, file attributes, packed
// dates and times, and the result of a request. Every layer above pc/ speaks these.

#include <cstdint>
#include <string>
#include <utility>

namespace pc {

// DOS extended error codes (the values function 59h reports).
enum class DosError : std::uint16_t {
    None = 0x00,
    InvalidFunction = 0x01,
    FileNotFound = 0x02,
    PathNotFound = 0x03,
    TooManyOpenFiles = 0x04,
    AccessDenied = 0x05,
    InvalidHandle = 0x06,
    InvalidAccess = 0x0C,
    InvalidDrive = 0x0F,
    RemoveCurrentDirectory = 0x10,
    NotSameDevice = 0x11,
    NoMoreFiles = 0x12,
    // 0x13 to 0x1F are the device errors: 0x13 + the critical-error code of interrupt 24h.
    WriteProtected = 0x13,
    UnknownUnit = 0x14,
    DriveNotReady = 0x15,
    UnknownCommand = 0x16,
    CrcError = 0x17,
    BadRequestLength = 0x18,
    SeekError = 0x19,
    UnknownMedia = 0x1A,
    SectorNotFound = 0x1B,
    OutOfPaper = 0x1C,
    WriteFault = 0x1D,
    ReadFault = 0x1E,
    GeneralFailure = 0x1F,
    SharingViolation = 0x20,
    LockViolation = 0x21,
    DiskFull = 0x27,
    FileExists = 0x50,
    CannotMake = 0x52,
    BadFileName = 0x7B,
};

constexpr bool isDeviceError(DosError e) {
    auto v = static_cast<std::uint16_t>(e);
    return v >= 0x13 && v <= 0x1F;
}

// Critical-error code (interrupt 24h, DI low byte) of a device error.
constexpr std::uint8_t criticalCode(DosError e) {
    return static_cast<std::uint8_t>(static_cast<std::uint16_t>(e) - 0x13);
}

// A file not found on the way to a directory is a path not found.
constexpr DosError notFoundAsPath(DosError e) {
    return e == DosError::FileNotFound ? DosError::PathNotFound : e;
}

// A short plain text of what failed, as the desktop shows it ("Path not found").
std::string describe(DosError e);

namespace attr {
inline constexpr std::uint8_t ReadOnly = 0x01;
inline constexpr std::uint8_t Hidden = 0x02;
inline constexpr std::uint8_t System = 0x04;
inline constexpr std::uint8_t VolumeLabel = 0x08;
inline constexpr std::uint8_t Directory = 0x10;
inline constexpr std::uint8_t Archive = 0x20;
}  // namespace attr

// Date and time of last writing in DOS's packed form:
// date = (year - 1980) << 9 | month << 5 | day; time = hour << 11 | minute << 5 | second / 2.
struct DosFileTime {
    std::uint16_t date = 0;
    std::uint16_t time = 0;
    friend bool operator==(const DosFileTime&, const DosFileTime&) = default;
};

// The answer to a DOS request: a value, or the error that DOS reported (carry set).
template <class T>
struct DosResult {
    T value{};
    DosError error = DosError::None;

    DosResult() = default;
    DosResult(T v) : value(std::move(v)) {}  // NOLINT: a value is a success
    DosResult(DosError e) : error(e) {}      // NOLINT: an error is a failure
    bool ok() const { return error == DosError::None; }
    explicit operator bool() const { return ok(); }
};

}  // namespace pc
