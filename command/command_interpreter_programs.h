#pragma once
// Finding a program by name as DOS does, and starting it on the host: a host executable
// directly with fork and execve, a DOS program through DOSBox. Every argument is its own argv
// entry; no host shell ever sees a line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos.h"

namespace pc::command {

// What a host program started from a directory on a diskette image is told.
inline constexpr std::string_view HostProgramOnDisketteMessage =
    "A host program cannot run in a directory on a diskette image";

enum class ProgramKind { Batch, Host, Dos, Desktop };

struct FoundProgram {
    std::string dosPath;  // "C:\BIN\TOOL.EXE"
    ProgramKind kind = ProgramKind::Host;
};

// Searches the name as DOS does: with a drive or directory only there, else the current
// directory and then each PATH directory; .COM, .EXE, .BAT and then the bare name when no
// extension is given. A bare name, or one with another extension, is found only when it is a
// host executable. The desktop's own
// program is found in the desktop directory whether or not a file is there.
std::optional<FoundProgram> findProgram(Dos& dos, std::string_view name, std::string_view dosPath,
                                        std::string_view desktopDirectory);

// The result of starting a program: its exit status, or why it could not start.
struct RunResult {
    bool started = false;
    int status = 0;
    std::string failure{};     // a DOS-style message when it did not start
    std::string output{};      // what it wrote, when ChildStdio asked for it
    bool interrupted = false;  // it ended through Ctrl+C
    int signal = 0;            // the signal that ended it, 0 when it exited
    std::string typedAhead{};  // keys typed while it ran that it did not read
};

// A program's standard input and output when they are redirected: the input is given in
// full, the output collected (through a temporary file, as DOS does); the terminal otherwise.
// A DOS program on the machine gets the files behind "<" and ">" as DOS handles instead (the
// interpreter's, left open), and the environment as SET shows it.
struct ChildStdio {
    std::optional<std::string> input;
    bool captureOutput = false;
    std::optional<std::uint16_t> inputHandle, outputHandle;
    std::vector<std::string> environment{};  // "NAME=value"
};

// Runs a host executable with the arguments, in the host directory of DOS's current
// directory, and waits for it; the terminal is the caller's to hand over. A current
// directory on a diskette image has no host directory, and then nothing runs.
RunResult runHostProgram(Dos& dos, const FoundProgram& program,
                         const std::vector<std::string>& args, const ChildStdio& stdio = {});
// Runs a DOS program through DOSBox with each host-directory drive mounted under its letter,
// and each diskette drive whose image file exists (disketteImages[0] for A:) as that image.
// DOSBox keeps its own files under `home` (its HOME), not among the user's files.
RunResult runDosProgram(Dos& dos, const FoundProgram& program, std::string_view tail,
                        const std::string& dosboxProgram,
                        std::span<const std::filesystem::path> disketteImages,
                        const std::filesystem::path& home, const ChildStdio& stdio = {});

// A host executable found on the host PATH (or the name itself when it holds a slash).
std::optional<std::string> findHostExecutable(const std::string& name);

}  // namespace pc::command
