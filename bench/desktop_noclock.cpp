// The real desktop with its clock stopped, for the idle benchmark: with no timer running the
// program should sleep until input comes, waking not once.

#include <cstdio>
#include <exception>

#include "desktop/desktop.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "term/tty_frontend.h"

int main() {
    pc::MachineConfig config = pc::loadMachineConfigOrExit();
    try {
        term::TtyFrontEnd terminal;
        pc::Machine machine{config};
        desktop::Peripherals devices = desktop::Peripherals::open(machine);
        engine::Engine e{terminal, machine.bios().clock(), {.dos = &machine.dos()}};
        desktop::registerDesktop(e, machine, devices);
        e.start("Winmenu");
        e.form("frmClock").get<engine::Timer>("tmrClockTick").setEnabled(false);
        while (!e.ended() && e.step()) {
        }
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "bench_desktop_noclock: %s\n", ex.what());
        return 1;
    }
    return 0;
}
