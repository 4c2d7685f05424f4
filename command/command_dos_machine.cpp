#include "command/command_dos_machine.h"

#include <system_error>

#include "pc/cpu/dos_program.h"
#include "pc/cpu/headless_terminal.h"
#include "pc/machine.h"

namespace pc::command {

RunResult runOnMachine(Machine& machine, const InterpreterSettings& settings,
                       const DosScreenFactory& screens, const FoundProgram& program,
                       std::string_view tail, const ChildStdio& stdio, DosConsole* console) {
    DosProgramResult ran;
    std::string output;
    if (stdio.input || stdio.captureOutput || !screens) {
        // Redirected: the program reads the given text as typed keys and its console output
        // is what it wrote; nothing is drawn.
        HeadlessDosTerminal keys;
        if (stdio.input) keys.type(*stdio.input);
        ran = RunDosProgram(machine, program.dosPath, tail, keys);
        output = keys.console();
    } else {
        DosConsole own;
        DosProgramOptions options;
        options.console = console ? console : &own;
        std::unique_ptr<DosProgramTerminal> screen;
        try {
            screen = screens(*options.console);
        } catch (const std::system_error&) {
            // Started without a terminal (from a pipe, a service, a script): nothing could
            // show the program or take its keys.
            return {false, 0, std::string(NoTerminalMessage)};
        }
        ran = RunDosProgram(machine, program.dosPath, tail, *screen, options);
    }
    if (ran.needsGraphics && findHostExecutable(settings.dosboxProgram)) {
        // DOSBox shows the program in a window of its own, or on the terminal.
        if (console) console->clear();
        return runDosProgram(machine.dos(), program, tail, settings.dosboxProgram,
                             settings.disketteImages, settings.dosboxHome, stdio);
    }
    RunResult result;
    if (!ran.ok()) {
        result.failure = ran.failure;
        return result;
    }
    result.started = true;
    result.status = *ran.exitCode;
    result.output = std::move(output);
    return result;
}

}  // namespace pc::command
