#pragma once
// A program's file handles: the job file table of its PSP (20 entries) pointing into open
// files that duplicated handles share, as DOS's system file table does. Files are handles
// of the machine's Dos; the character devices (CON, NUL, LPT1-3, COM1-4) are served by the
// session, and a pipe's file is held in memory.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "pc/cpu/dos_program.h"
#include "pc/dos/dos_names.h"

namespace pc {
class Dos;
}

namespace pc::cpu {

enum class DeviceKind : std::uint8_t { File, Pipe, Console, Null, Printer, Aux };

struct OpenFile {
    DeviceKind kind = DeviceKind::File;
    std::uint16_t dos = 0;  // the Dos handle of a file
    int drive = 2;          // the file's drive, 0 = A
    bool ownsDos = true;    // false for handles lent by the caller (redirection)
    int refs = 0;
    bool noInherit = false;            // opened with "not inherited": a child does not get it
    std::shared_ptr<PipeFile> pipe{};  // the bytes of a pipe's file
    int unit = 1;                      // LPT1 to LPT3, COM1 to COM4
};

// The open file of a device DOS opened by name.
OpenFile deviceFile(const DosDevice& device, bool noInherit);

class HandleTable {
  public:
    static constexpr int Size = 20;

    // Handles 0-4 as DOS opens them: CON, CON, CON, AUX, PRN.
    HandleTable();
    // The first free handle for a new open file, or nothing when all 20 are in use.
    std::optional<std::uint16_t> add(OpenFile file);
    OpenFile* get(std::uint16_t handle);
    std::optional<std::uint16_t> duplicate(std::uint16_t handle);
    bool forceDuplicate(std::uint16_t handle, std::uint16_t target, Dos& dos);
    // Closes one handle; the Dos file when its last handle goes. False for a bad handle.
    bool close(std::uint16_t handle, Dos& dos);
    void closeAll(Dos& dos);
    void redirect(std::uint16_t handle, std::uint16_t dosHandle, Dos& dos);
    void redirect(std::uint16_t handle, std::shared_ptr<PipeFile> pipe, Dos& dos);

    // A child program starts with a copy of its parent's table, sharing the open files;
    // when it ends, its own handles are closed and the parent's table comes back.
    using Table = std::array<int, Size>;
    Table inherit();
    void restore(const Table& parent, Dos& dos);
    // The table of another PSP put in place of the current one, which is given back.
    Table exchange(const Table& other);
    // Closes the handles of a table that is not the current one.
    void discard(const Table& other, Dos& dos);

  private:
    std::optional<std::uint16_t> bind(std::size_t file);

    std::vector<OpenFile> files_;
    Table table_{};  // index into files_, -1 when free
};

}  // namespace pc::cpu
