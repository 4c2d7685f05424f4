#pragma once
// The process flow around the command interpreter. When the desktop ends with keystrokes in
// the keyboard buffer, the process execs itself as the interpreter (so nothing of the
// desktop stays in memory), handing over the typed line and DOS's current drive and
// directories, and the keys typed after it; the interpreter runs the line and, at zeldesk.exe
// in the desktop directory or EXIT, execs the desktop again in its start-up state. A line
// that does not get there leaves the user at the DOS prompt.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/command_dos_machine.h"
#include "command/command_interpreter.h"
#include "pc/machine.h"

namespace pc::command {

// The private first argument that makes the program the command interpreter.
inline constexpr std::string_view InterpretArgument = "--interpret";

struct InterpreterHandOff {
    std::string typedLine;                 // the keys up to the first Enter
    int currentDrive = 2;                  // 0 = A
    std::vector<std::string> directories;  // each drive's current directory, "C:\ZEL"
    std::string typeAhead{};               // the keys after that Enter, read as further lines
};

// What the keyboard buffer holds for the interpreter; nullopt when no Enter is waiting there
// (then nothing is typed, and the process simply ends). F1, F3 and the arrows typed after the
// first Enter come as the escape sequences the prompt's line editor reads.
std::optional<InterpreterHandOff> pendingCommand(Machine& machine);

// The argument vector that starts the interpreter with the hand-off (after argv[0]).
std::vector<std::string> interpreterArguments(const InterpreterHandOff& handOff);
// Reads it back; nullopt when the arguments are not the interpreter's.
std::optional<InterpreterHandOff> parseInterpreterArguments(const std::vector<std::string>& args);

// Execs this program as the interpreter. The caller has given the terminal back and dropped
// its machine, so nothing is left unwritten.
[[noreturn]] void becomeCommandInterpreter(const InterpreterHandOff& handOff);

// For main, first thing: when the arguments ask for the interpreter it runs, and the process
// then ends or becomes the desktop; otherwise it returns at once.
// DOS programs draw on the screens made by `screens` (main has the terminal layer).
void runInterpreterIfAsked(int argc, char** argv, DosScreenFactory screens = {});

// The interpreter's settings for a machine: its desktop directory, DOS PATH and diskette images;
// messages on standard output.
InterpreterSettings interpreterSettings(const Machine& machine);

// The DOS state of the hand-off applied to a fresh machine.
void applyHandOff(Dos& dos, const InterpreterHandOff& handOff);

// The DOS prompt: shows it, reads a line with the line editor and runs it, until a line
// restarts the desktop (EXIT, or zeldesk.exe in the desktop directory: true) or the input
// ends (false). The hint goes first, once. Each prompt starts on a line of its own, except on
// a screen just cleared (atHome: the cursor at its top left), where DOS puts it on the top line.
bool runPrompt(CommandInterpreter& interpreter, const std::function<void(std::string_view)>& show,
               const std::function<bool()>& atHome = {});

// Shown when the prompt first appears: how to get back to the desktop.
inline constexpr std::string_view PromptHint = "Type EXIT to return to the desktop.\n";

}  // namespace pc::command
