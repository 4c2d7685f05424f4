#pragma once
// The machine the desktop runs on: its own directory ZEL_HOME (default ~/.local/share/zel,
// created and seeded with the delivered data files it lacks), and ZEL_HOME/machine.ini
// with the drive table, the devices and the DOS settings. Every key has a default that works:
//
//   [drives]
//   A = floppy type=1.44M image=floppy-a.img   ; image relative to ZEL_HOME
//   C = dir ~                                  ; a host directory, ~ is the home directory
//   B = none
//   [devices]
//   COM2 = /dev/ttyS1
//   LPT1 = lp                                  ; or: file printer.txt (in ZEL_HOME)
//   [dos]
//   version = 6.22
//   path = C:\BIN
//   ansi = on                                  ; or off: escapes shown raw, as without ANSI.SYS
//   [calendar]
//   years = 1992-2037
//   [editor]
//   line-ends = host                           ; or dos: only CR LF ends a line
//
// A [drives] section names every drive there is: the built-in table applies only without one.
// A semicolon at the start of a line or after a blank starts a comment. The file must be a
// regular file of at most MaxMachineIniBytes, with lines of at most MaxMachineIniLine bytes.

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "pc/diskette.h"
#include "pc/dos/dos.h"

namespace pc {

struct FloppyDriveConfig {
    DisketteDriveType type = DisketteDriveType::M1_44;
    std::filesystem::path image;  // absolute once loaded
    friend bool operator==(const FloppyDriveConfig&, const FloppyDriveConfig&) = default;
};

struct DirDriveConfig {
    std::filesystem::path directory;
    friend bool operator==(const DirDriveConfig&, const DirDriveConfig&) = default;
};

using DriveConfig = std::variant<std::monostate, FloppyDriveConfig, DirDriveConfig>;

struct PrinterConfig {
    enum class Kind : std::uint8_t { Command, File, None };
    Kind kind = Kind::Command;
    std::string value = "lp";  // the command line, or the file (absolute once loaded)
    friend bool operator==(const PrinterConfig&, const PrinterConfig&) = default;
};

// How the editor and the viewer read line ends on host drives: a lone LF ends a line there
// as CR LF does (Host), or only CR LF does everywhere, as under DOS (Dos). Diskette images
// always keep DOS's line ends.
enum class LineEnds : std::uint8_t { Host, Dos };

inline constexpr std::size_t MaxMachineIniBytes = 1024 * 1024;
inline constexpr std::size_t MaxMachineIniLine = 4096;

struct MachineConfig {
    std::filesystem::path home;              // ZEL_HOME
    std::array<DriveConfig, 26> drives;      // A to Z; monostate = no drive
    std::array<std::string, 4> serialPorts;  // COM1 to COM4 host devices; empty = none
    PrinterConfig printer;                   // LPT1
    DosVersionNumber dosVersion;
    std::string dosPath = "C:\\BIN";
    // The years the calendar covers.
    struct CalendarYears {
        int first = 1992;
        int last = 1999;
        friend bool operator==(const CalendarYears&, const CalendarYears&) = default;
    } calendarYears;
    LineEnds editorLineEnds = LineEnds::Host;
    // Where .COM and .EXE programs run: the machine's own processor, or DOSBox.
    enum class DosPrograms { Machine, DosBox } dosPrograms = DosPrograms::Machine;
    // Whether console output takes ANSI.SYS's escapes, or shows them as characters.
    bool dosAnsi = true;

    // The built-in table: A: a 1.44 MB drive with floppy-a.img in ZEL_HOME, C: the home
    // directory, D: the root of the host, COM1 and COM2 the first two serial devices.
    static MachineConfig defaults(const std::filesystem::path& home,
                                  const std::filesystem::path& userHome);
};

// One message naming the file, the line and what was expected there.
class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The line of machine.ini that set each drive, A to Z; 0 for a drive it leaves as it was.
using DriveLines = std::array<std::size_t, 26>;

// Reads machine.ini text over the defaults in config; throws ConfigError, also for control
// bytes anywhere on a line. The paths it names are not looked at here.
DriveLines parseMachineIni(std::string_view text, const std::string& fileName,
                           MachineConfig& config, const std::filesystem::path& userHome);

// Refuses (ConfigError naming the line) a drive line whose directory is missing or no
// directory, or whose diskette image is neither a regular file nor a block device, or lies in
// a directory that is missing.
void checkDrivePaths(const MachineConfig& config, const DriveLines& lines,
                     const std::string& fileName);

// ZEL_HOME from the environment or the default below the user's home directory.
std::filesystem::path zelHomeFromEnvironment();
std::filesystem::path userHomeFromEnvironment();

// Creates ZEL_HOME when it is missing and writes each delivered data file that it lacks; a
// first start (no machine.ini and no list of notes yet) also gets a commented machine.ini whose
// calendar covers 1992 to ten years past `today`'s, and a sample note in today's month. Then
// reads machine.ini when there is one. Throws ConfigError (also for files it cannot read or
// write, and for a drive whose directory is missing or no directory, or whose diskette image
// is neither a regular file nor a block device, or lies in a directory that is missing).
MachineConfig loadMachineConfig(const std::filesystem::path& home,
                                const std::filesystem::path& userHome);
struct CivilDate {
    int year = 1993, month = 1, day = 1;
};
MachineConfig loadMachineConfig(const std::filesystem::path& home,
                                const std::filesystem::path& userHome, CivilDate today);

// For main: the configuration, or the message on standard error and exit status 2.
MachineConfig loadMachineConfigOrExit();

// The delivered data files, built into the program.
struct SeedFile {
    std::string_view name;
    std::string_view content;
};
std::span<const SeedFile> seedFiles();

}  // namespace pc
