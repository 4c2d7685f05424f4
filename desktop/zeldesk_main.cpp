// zeldesk: the desktop on its emulated machine, in the terminal it was started from.

#include <cstdio>
#include <exception>
#include <optional>

#include "desktop/desktop.h"
#include "pc/command_interpreter_process.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "term/tty_frontend.h"

int main(int argc, char** argv) {
    // The command interpreter that runs the restart batch is this program, started again with
    // a private first argument.
    pc::runInterpreterIfAsked(argc, argv);
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s (it takes no arguments)\n", argv[0]);
        return 2;
    }
    pc::MachineConfig config = pc::loadMachineConfigOrExit();
    std::optional<pc::InterpreterHandOff> handOff;
    try {
        term::TtyFrontEnd terminal;
        // A warm reboot drops the whole machine and boots a fresh one in the same terminal.
        for (;;) {
            pc::Machine machine{config};
            if (desktop::runDesktop(machine, terminal) == desktop::Ending::Quit) {
                handOff = pc::pendingCommand(machine);
                break;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zeldesk: %s\n", e.what());
        return 1;
    }
    // With the terminal given back and the machine dropped, the typed line goes to the
    // command interpreter, which replaces this process.
    if (handOff) pc::becomeCommandInterpreter(*handOff);
    return 0;
}
