// zeldesk: the desktop on its emulated machine, in the terminal it was started from.

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include "command/command_interpreter_process.h"
#include "desktop/console_screen.h"
#include "desktop/desktop.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "term/tty_frontend.h"

namespace {

constexpr std::string_view Help =
    "zeldesk: a desktop of small windows for an 80 x 50 text screen, on an emulated PC\n"
    "\n"
    "usage: zeldesk            start the desktop in this terminal (80 x 50 or larger)\n"
    "       zeldesk --help     this text\n"
    "       zeldesk --version  the version\n"
    "\n"
    "files:\n"
    "  $ZEL_HOME               the desktop's own directory (default ~/.local/share/zel):\n"
    "                          tele.dat, dates.dat and the notes, zel.bat\n"
    "  $ZEL_HOME/machine.ini   the emulated PC: drives, serial ports, printer, DOS settings\n"
    "\n"
    "environment:\n"
    "  ZEL_HOME                the desktop's own directory\n"
    "  ZEL_SPEAKER             none (silent) or console (the console speaker); else the\n"
    "                          sound card when one opens\n"
    "  ZEL_SPEAKER_WAV         record the speaker into this WAV file instead\n"
    "\n"
    "keys: Tab between controls, F6 between windows, Alt+letter presses a control,\n"
    "Alt+Q quits. The manual: zeldocs.\n";

}  // namespace

int main(int argc, char** argv) {
    // The command interpreter that runs the restart batch is this program, started again with
    // a private first argument.
    pc::command::runInterpreterIfAsked(argc, argv, [](pc::DosConsole& console) {
        return std::make_unique<desktop::TtyDosScreen>(console);
    });
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::fwrite(Help.data(), 1, Help.size(), stdout);
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::puts("zeldesk (ZEL Desktop) " ZEL_VERSION);
        return 0;
    }
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s (it takes no arguments; --help says more)\n", argv[0]);
        return 2;
    }
    pc::MachineConfig config = pc::loadMachineConfigOrExit();
    std::optional<pc::command::InterpreterHandOff> handOff;
    try {
        term::TtyFrontEnd terminal;
        // A warm reboot drops the whole machine and boots a fresh one in the same terminal.
        for (;;) {
            pc::Machine machine{config};
            std::optional<pc::MachineConfig> next;
            if (desktop::runDesktop(machine, terminal, &next) == desktop::Ending::Quit) {
                handOff = pc::command::pendingCommand(machine);
                break;
            }
            // REBOOT read machine.ini again.
            if (next) config = std::move(*next);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zeldesk: %s\n", e.what());
        return 1;
    }
    // With the terminal given back and the machine dropped, the typed line goes to the
    // command interpreter, which replaces this process.
    if (handOff) pc::command::becomeCommandInterpreter(*handOff);
    return 0;
}
