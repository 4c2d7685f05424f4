#pragma once
// DOS programs run by the command interpreter on the machine's own processor: on the screen
// main hands it, with the files and pipes of a redirection as their standard handles; a
// program that needs a graphics screen goes to DOSBox when that is installed.

#include <functional>
#include <memory>
#include <string_view>

#include "command/command_interpreter.h"
#include "pc/cpu/dos_console.h"
#include "pc/cpu/dos_program.h"
#include "pc/cpu/terminal.h"

namespace pc {
class Machine;
}  // namespace pc

namespace pc::command {

// Said when a DOS program would take over the terminal and the process has none.
inline constexpr std::string_view NoTerminalMessage =
    "This program needs a terminal, and none is open";

// Makes the screen a DOS program draws on for the time it runs (it owns the terminal then),
// starting from the console the prompt shares with it.
using DosScreenFactory = std::function<std::unique_ptr<DosProgramTerminal>(DosConsole& console)>;

// A program on the screen starts on the console (one of its own when none is given) and
// leaves its last screen there. residents: what programs left resident (function 31h) hand
// to the next program, kept for as long as the interpreter runs; none keeps nothing.
RunResult runOnMachine(Machine& machine, const InterpreterSettings& settings,
                       const DosScreenFactory& screens, const FoundProgram& program,
                       std::string_view tail, const ChildStdio& stdio,
                       DosConsole* console = nullptr, ResidentPrograms* residents = nullptr);

}  // namespace pc::command
