// zeldesk: the desktop on its emulated machine, in the terminal it was started from.

#include <cstdio>
#include <exception>

#include "desktop/desktop.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "term/tty_frontend.h"

int main(int argc, char** argv) {
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s (it takes no arguments)\n", argv[0]);
        return 2;
    }
    pc::MachineConfig config = pc::loadMachineConfigOrExit();
    try {
        term::TtyFrontEnd terminal;
        // A warm reboot drops the whole machine and boots a fresh one in the same terminal.
        for (;;) {
            pc::Machine machine{config};
            if (desktop::runDesktop(machine, terminal) == desktop::Ending::Quit) break;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zeldesk: %s\n", e.what());
        return 1;
    }
    return 0;
}
