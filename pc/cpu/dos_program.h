#pragma once
// Running a DOS program (.COM or .EXE) on the desktop's own machine: its processor, its
// memory, and DOS and the BIOS over the machine's drives, BIOS data area and diskettes. The
// program's screen and keyboard go through a DosProgramTerminal. Nothing here throws: a
// program that cannot be loaded, needs a service the machine lacks, or is stopped comes back
// as one line for the user.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/cpu/dos_console.h"
#include "pc/cpu/terminal.h"

namespace pc {
class Machine;
class Ports;
}  // namespace pc

namespace pc {

// A pipe's temporary file, held in memory: what one side of the pipe wrote, read by the
// next from its position as DOS reads the file it made for the pipe.
struct PipeFile {
    std::string bytes;
    std::size_t position = 0;
};

// What programs left resident (function 31h) hand to the next program run on the same
// machine: the vector table and conventional memory as they left them, their blocks still
// allocated. Empty while none is resident.
struct ResidentPrograms {
    std::vector<std::uint8_t> memory;     // linear 0 up to the end of conventional memory
    std::vector<std::uint16_t> programs;  // the PSPs of the resident programs
    bool empty() const { return programs.empty(); }
};

struct DosProgramOptions {
    // Standard input and output as DOS handles of the machine's Dos (redirection by the
    // command interpreter); none means the console. The handles stay open afterwards.
    std::optional<std::uint16_t> standardInput;
    std::optional<std::uint16_t> standardOutput;
    // Or a pipe's file, standing for the handle (input read from its position, output
    // written at its end).
    std::shared_ptr<PipeFile> inputPipe, outputPipe;
    // Instructions after which the program is stopped (0: no limit, for a person at the
    // keyboard who has Ctrl+Break).
    std::uint64_t instructionLimit = 0;
    // The speaker and timer ports, when the machine has a sound sink.
    Ports* ports = nullptr;
    // The environment strings ("NAME=value") in their order, as SET shows them; COMSPEC and
    // PATH as the machine has them come first when the list does not give them.
    std::vector<std::string> environment;
    // Where resident programs are kept between runs; none: nothing stays once the run ends.
    ResidentPrograms* residents = nullptr;
    // The console shared with the command interpreter's prompt: the program starts on its
    // screen at its cursor, and leaves its last text screen there. Without one the program
    // starts on a blank 80 x 25 screen.
    DosConsole* console = nullptr;
};

struct DosProgramResult {
    // The exit code (errorlevel) when the program ended by itself.
    std::optional<std::uint8_t> exitCode;
    // Otherwise one line saying why it did not run or was stopped.
    std::string failure;
    // The program switched to a graphics mode it needs another machine for.
    bool needsGraphics = false;
    // Instructions run, counted only when the run had an instruction limit.
    std::uint64_t instructions = 0;

    bool ok() const { return exitCode.has_value(); }
};

// dosPath names the program as DOS sees it ("C:\TOOLS\HELLO.COM"); commandTail is what
// follows the name on the command line (" /X FILE", at most 126 characters are kept).
DosProgramResult RunDosProgram(Machine& machine, const std::string& dosPath,
                               std::string_view commandTail, DosProgramTerminal& screen,
                               const DosProgramOptions& options = {});

}  // namespace pc
