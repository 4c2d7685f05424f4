#pragma once
// A program's file handles: the job file table of its PSP (20 entries) pointing into open
// files that duplicated handles share, as DOS's system file table does. Files are handles
// of the machine's Dos; the character devices (CON, NUL, PRN, AUX) are served here.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pc {
class Dos;
}

namespace pc::cpu {

enum class DeviceKind : std::uint8_t { File, Console, Null, Printer, Aux };

struct OpenFile {
    DeviceKind kind = DeviceKind::File;
    std::uint16_t dos = 0;  // the Dos handle of a file
    int drive = 2;          // the file's drive, 0 = A
    bool ownsDos = true;    // false for handles lent by the caller (redirection)
    int refs = 0;
    bool noInherit = false;  // opened with "not inherited": a child does not get it
};

// The device a DOS name stands for, whatever its directory or extension ("C:\DEV\NUL.TXT").
std::optional<DeviceKind> deviceNamed(std::string_view path);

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

    // A child program starts with a copy of its parent's table, sharing the open files;
    // when it ends, its own handles are closed and the parent's table comes back.
    using Table = std::array<int, Size>;
    Table inherit();
    void restore(const Table& parent, Dos& dos);

  private:
    std::optional<std::uint16_t> bind(std::size_t file);

    std::vector<OpenFile> files_;
    Table table_{};  // index into files_, -1 when free
};

}  // namespace pc::cpu
