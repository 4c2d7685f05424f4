#include "command/command_dos_machine.h"

#include <system_error>

#include "pc/cpu/dos_program.h"
#include "pc/cpu/headless_terminal.h"
#include "pc/machine.h"

namespace pc::command {

namespace {

// The program's standard handles as the interpreter redirected them: the files behind "<"
// and ">" as DOS handles, a side of a pipe as its file held in memory; its environment.
DosProgramOptions programOptions(const ChildStdio& stdio, ResidentPrograms* residents) {
    DosProgramOptions options;
    options.environment = stdio.environment;
    options.residents = residents;
    if (stdio.inputHandle)
        options.standardInput = stdio.inputHandle;
    else if (stdio.input)
        options.inputPipe = std::make_shared<PipeFile>(PipeFile{*stdio.input, 0});
    if (stdio.outputHandle)
        options.standardOutput = stdio.outputHandle;
    else if (stdio.captureOutput)
        options.outputPipe = std::make_shared<PipeFile>();
    return options;
}

bool redirectedBothWays(const ChildStdio& stdio) {
    return (stdio.input || stdio.inputHandle) && (stdio.captureOutput || stdio.outputHandle);
}

// Runs the program on the terminal main hands over, starting on the console, keyboard and
// screen live whatever its handles are. With no terminal to be had, a program whose input
// and output are both redirected runs all the same (it finds no key if it asks for one);
// any other is refused.
std::optional<DosProgramResult> runOnScreen(Machine& machine, const DosScreenFactory& screens,
                                            const FoundProgram& program, std::string_view tail,
                                            const ChildStdio& stdio, DosProgramOptions options,
                                            DosConsole* console) {
    DosConsole own;
    std::unique_ptr<DosProgramTerminal> screen;
    if (screens) {
        try {
            screen = screens(console ? *console : own);
        } catch (const std::system_error&) {
            // Started from a pipe, a service, a script: nothing could show the program.
            if (!redirectedBothWays(stdio)) return std::nullopt;
        }
    }
    if (screen) {
        options.console = console ? console : &own;
        return RunDosProgram(machine, program.dosPath, tail, *screen, options);
    }
    HeadlessDosTerminal none;
    return RunDosProgram(machine, program.dosPath, tail, none, options);
}

// The keys typed while the program ran that it left in the BIOS buffer: DOS reads them next.
std::string keysLeft(Machine& machine) {
    std::string keys;
    for (std::uint16_t key : machine.bios().pendingKeys())
        if (auto c = static_cast<char>(key & 0xFF); c != 0) keys += c;
    machine.bios().flushKeyboard();
    return keys;
}

}  // namespace

RunResult runOnMachine(Machine& machine, const InterpreterSettings& settings,
                       const DosScreenFactory& screens, const FoundProgram& program,
                       std::string_view tail, const ChildStdio& stdio, DosConsole* console,
                       ResidentPrograms* residents) {
    DosProgramOptions options = programOptions(stdio, residents);
    auto ran = runOnScreen(machine, screens, program, tail, stdio, options, console);
    if (!ran) return {false, 0, std::string(NoTerminalMessage)};
    std::string typedAhead = keysLeft(machine);
    if (ran->needsGraphics && findHostExecutable(settings.dosboxProgram)) {
        // DOSBox shows the program in a window of its own, or on the terminal.
        if (console) console->clear();
        return runDosProgram(machine.dos(), program, tail, settings.dosboxProgram,
                             settings.disketteImages, settings.dosboxHome, stdio);
    }
    RunResult result;
    result.typedAhead = std::move(typedAhead);
    if (!ran->ok()) {
        result.failure = ran->failure;
        return result;
    }
    result.started = true;
    result.status = *ran->exitCode;
    if (options.outputPipe) result.output = std::move(options.outputPipe->bytes);
    return result;
}

}  // namespace pc::command
