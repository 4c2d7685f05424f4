#pragma once
// The DOS services (interrupt 21h) the desktop uses, over the machine's drive table.
// Paths are DOS paths as programs hold them ("C:\GAMES\PAC.EXE", "README.TXT", "..\X");
// each drive keeps its own current directory, changed only by changeDirectory.
// Device errors of a request go through the critical-error handler in force (interrupt 24h)
// before the request returns its error, exactly once per failing request. Ignore, Fail and
// Abort all make the request return its error (Abort never ends the program); Retry repeats
// the request, a few dozen times at most. The handler in force at first answers Fail.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos_types.h"
#include "pc/dos/drive.h"

namespace pc {

class BiosDataArea;

struct DosVersionNumber {
    std::uint8_t major = 6;
    std::uint8_t minor = 22;
};

// What the critical-error handler is told: the device error and the drive it happened on.
struct CriticalError {
    DosError error = DosError::GeneralFailure;
    std::uint8_t code = 0;  // critical-error code 0..12 (criticalCode(error))
    int drive = -1;         // 0 = A, -1 for a character device
    bool writing = false;
};

// The handler's answer, as interrupt 24h returns it in AL.
enum class CriticalAnswer : std::uint8_t { Ignore = 0, Retry = 1, Abort = 2, Fail = 3 };

using CriticalErrorHandler = std::function<CriticalAnswer(const CriticalError&)>;

// The 43-byte disk-transfer area as find-first/find-next fill it: 21 reserved bytes (the
// search state), attribute at 21, time at 22, date at 24, size at 26 (32-bit little endian),
// zero-terminated name at 30.
struct DiskTransferArea {
    std::array<std::uint8_t, 43> bytes{};

    std::uint8_t attributes() const { return bytes[21]; }
    std::uint32_t size() const;
    DosFileTime written() const;
    std::string name() const;
};

// A path resolved against the drive table and the current directories.
// Not a DOS service: the bytes of an open file, read at any offset and from any thread at
// once, for work that splits a large file between threads. It answers with the drive's own
// errors (no critical-error handler is asked) and does not move the handle's position.
class FileReader {
  public:
    virtual ~FileReader() = default;
    virtual DosResult<std::uint64_t> size() const = 0;
    // Fewer bytes than asked means end of file.
    virtual DosResult<std::size_t> readAt(std::uint64_t offset,
                                          std::span<std::byte> buffer) const = 0;
};

struct ResolvedPath {
    int drive = 0;             // 0 = A
    DosPath path;              // canonical components below the root
    std::string text() const;  // "C:\DIR\FILE.EXT"; a root is 3 characters, "C:\"
};

class Dos {
  public:
    // drives[i] serves drive letter 'A' + i; a null entry is no drive.
    Dos(std::vector<std::unique_ptr<Drive>> drives, DosVersionNumber version, int currentDrive);
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    DosVersionNumber version() const;  // 30h

    int currentDrive() const;             // 19h, 0 = A
    DosError setCurrentDrive(int drive);  // 0Eh
    bool driveExists(int drive) const;
    std::vector<int> drives() const;  // the letters in the table, A first
    Drive* drive(int drive);          // null when there is none
    // Puts `with` in the table in place of the drive's own, which it returns (null when there
    // was none); for a drive that wraps another, before any file of the drive is open.
    std::unique_ptr<Drive> replaceDrive(int drive, std::unique_ptr<Drive> with);

    DosResult<std::string> currentDirectory(int drive) const;  // 47h (0 = A), "C:\DIR" form
    DosError changeDirectory(std::string_view path);           // 3Bh, on the path's drive

    DosResult<ResolvedPath> resolve(std::string_view path) const;

    DosError findFirst(std::string_view pattern, std::uint8_t attributes,
                       DiskTransferArea& dta);  // 4Eh
    DosError findNext(DiskTransferArea& dta);   // 4Fh
    // Every match of a search at once, as find-first and find-next would give them, with
    // names and attributes only (read-only only when `readOnly` asks): what a list of names
    // needs, without the drive looking up each entry's size and time. FileNotFound when
    // nothing matches.
    DosResult<std::vector<DosDirEntry>> findNames(std::string_view pattern, std::uint8_t attributes,
                                                  bool readOnly);

    DosResult<std::uint16_t> create(std::string_view path, std::uint8_t attributes);      // 3Ch
    DosResult<std::uint16_t> open(std::string_view path, OpenMode mode);                  // 3Dh
    DosError close(std::uint16_t handle);                                                 // 3Eh
    DosResult<std::size_t> read(std::uint16_t handle, std::span<std::byte> buffer);       // 3Fh
    DosResult<std::size_t> write(std::uint16_t handle, std::span<const std::byte> data);  // 40h
    DosResult<std::uint32_t> seek(std::uint16_t handle, std::int64_t offset,
                                  SeekOrigin origin);           // 42h
    DosResult<DosFileTime> fileTime(std::uint16_t handle);      // 5700h
    DosError setFileTime(std::uint16_t handle, DosFileTime t);  // 5701h
    DosError commitFile(std::uint16_t handle);                  // 68h
    // The drive (0 = A) a handle's file is on, as IOCTL 4400h tells; -1 for no such handle.
    int handleDrive(std::uint16_t handle);
    // Not a DOS service: up to `max` bytes from one handle's position to another's, moved by
    // the drives themselves where they can (see DriveFile::copyTo); InvalidFunction when
    // they cannot, and nothing has moved. `full`: the destination ran out of room.
    DosResult<std::size_t> copyData(std::uint16_t from, std::uint16_t to, std::size_t max,
                                    bool& full);
    // A reader of the handle's file that stays usable after the handle is closed (see
    // FileReader); InvalidFunction where the drive has none (diskette images), and the
    // caller reads through the handle.
    DosResult<std::shared_ptr<const FileReader>> fileReader(std::uint16_t handle);
    // What DOS does for a program that ends: every handle still open is closed.
    void closeAllHandles();

    // Replacing a file whole (see Drive::createReplacement): the handle takes the new
    // contents; commitReplacement puts them in place of `path` and closes the handle, a
    // plain close discards them. A short write is a full disk, as with any handle.
    DosResult<std::uint16_t> createReplacement(std::string_view path);
    DosError commitReplacement(std::uint16_t handle);
    // The same at one go; on any error `path` keeps what it held.
    DosError replaceFile(std::string_view path, std::span<const std::byte> contents);
    // Not a DOS service: a handle that is to become `path` once `size()` bytes are written,
    // for a copy (the size is asked for only where it decides the plan). It is a replacement (see
    // createReplacement) wherever the medium has room for the old file and the new one at once.
    // Where a diskette has room for the new file only in the old one's clusters, the old file is
    // cut and written over in place as DOS does (`inPlace`: close it to finish, delete it to undo).
    // Where not even that, DiskFull before anything is touched.
    struct WholeFile {
        std::uint16_t handle = 0;
        bool inPlace = false;
    };
    DosResult<WholeFile> createWhole(std::string_view path,
                                     const std::function<std::uint64_t()>& size);
    // Ends a handle of createWhole: commits a replacement, closes a file written in place.
    DosError finishWhole(const WholeFile& file);

    DosError deleteFile(std::string_view path);                   // 41h
    DosError rename(std::string_view from, std::string_view to);  // 56h
    DosError makeDirectory(std::string_view path);                // 39h
    DosError removeDirectory(std::string_view path);              // 3Ah
    DosResult<std::uint8_t> attributes(std::string_view path);    // 4300h
    // 4301h: read-only, hidden, system and archive; a volume-label or directory bit, or any
    // bit above them, is AccessDenied.
    DosError setAttributes(std::string_view path, std::uint16_t attributes);
    DosResult<DiskFreeInfo> diskFree(int driveNumber);  // 36h: 0 = current, 1 = A, 2 = B ...

    CriticalErrorHandler criticalErrorHandler() const;     // 35h for vector 24h
    void setCriticalErrorHandler(CriticalErrorHandler h);  // 25h for vector 24h
    DosError extendedError() const;                        // 59h: the last request's error

    // The BIOS data area whose type-ahead buffer function 0Ch flushes.
    void attachBios(BiosDataArea& bios);
    void flushTypeAhead();  // 0Ch with no input function
    // Whether two paths name one file: the same DOS path, or the same host file reached
    // through two drives or links. A path that names nothing is no file.
    bool sameFile(std::string_view a, std::string_view b);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pc
