#include "desktop/desktop.h"

#include <chrono>

#include "calc/calc.h"
#include "calendar/calen.h"
#include "clock/clock.h"
#include "editor/text50.h"
#include "filemgr/filepro.h"
#include "format/waitple.h"
#include "notepad/winmess.h"
#include "pc/dos/host_replace.h"
#include "pc/sound/music_macro.h"
#include "pc/sound/sound_sink.h"
#include "phone/tele.h"
#include "shell/ccswitch.h"
#include "shell/command_runner.h"
#include "shell/desktop_windows.h"
#include "shell/launch_routines.h"
#include "shell/rebooter.h"
#include "shell/tunes.h"
#include "shell/warm_reboot.h"
#include "shell/winmenu.h"

namespace desktop {

void Lpt1::print(std::string line) {
    std::string failure = port_.print(line);
    if (!failure.empty()) throw engine::EngineError(engine::Errc::DeviceFault, failure);
}

Peripherals Peripherals::open(pc::Machine& machine) {
    pc::MonotonicClock& clock = machine.bios().clock();
    Peripherals p;
    p.sound = pc::OpenSoundSink(clock);
    p.ports = std::make_unique<pc::Ports>(clock, *p.sound);
    p.printer = std::make_unique<Lpt1>(machine.printer());
    return p;
}

void registerDesktop(engine::Engine& e, pc::Machine& machine, Peripherals& devices) {
    pc::Ports& ports = *devices.ports;
    pc::BiosDataArea& bios = machine.bios();
    engine::registerModule<shell::Winmenu>(
        e, shell::WinmenuServices{.machine = machine, .playTune = [&ports, &bios](std::int16_t n) {
                                      PlayTune(ports, bios, n);
                                  }});
    engine::registerModule<format::Waitple>(e);
    engine::registerModule<shell::Ccswitch>(e);
    engine::registerModule<shell::Rebooter>(e, bios, [home = machine.config().home] {
        return pc::loadMachineConfig(home, pc::userHomeFromEnvironment());
    });
    clockapp::ClockServices clock;
    clock.now = clockapp::systemTimeOfDay;
    clock.playMusic = [&ports](std::string_view mml) { pc::PlayMusic(ports, mml); };
    engine::registerModule<clockapp::FrmClock>(e, std::move(clock));
    engine::registerModule<calc::FrmCalc>(e);
    const auto years = machine.config().calendarYears;
    engine::registerModule<calendar::Calen>(e, machine.dos(), calendar::systemDate,
                                            calendar::YearRange{years.first, years.last});
    auto& files = engine::registerModule<filemgr::Filepro>(e, machine);
    const pc::LineEnds lineEnds = machine.config().editorLineEnds;
    engine::registerModule<filemgr::Reader>(e, machine.dos(), files.viewer(), lineEnds);
    engine::registerModule<editor::Text50>(e, machine.dos(), lineEnds);
    engine::registerModule<phone::Tele>(e, machine.dos(), pc::SerialPorts(machine.serialPorts()));
    engine::registerModule<notepad::Winmess>(e, notepad::WinmessServices{.bios = bios});
}

Ending runDesktop(pc::Machine& machine, term::FrontEnd& frontEnd,
                  std::optional<pc::MachineConfig>* next) {
    // Files replaced in the desktop's directory (the notes, their list) by a desktop that was
    // killed part-way leave temporaries; those older than this start are nobody's.
    pc::removeAbandonedTemporaries(machine.config().home,
                                   std::chrono::system_clock::now() - std::chrono::seconds(1));
    Peripherals devices = Peripherals::open(machine);
    shell::InterpreterCommands commands{machine};
    engine::Engine e{
        frontEnd,
        machine.bios().clock(),
        {.dos = &machine.dos(), .printer = devices.printer.get(), .commands = &commands}};
    registerDesktop(e, machine, devices);
    try {
        e.run(shell::windows::ControlPanel);
    } catch (shell::MachineRestart& restart) {
        if (next) *next = std::move(restart.config);
        return Ending::Restart;
    }
    return Ending::Quit;
}

}  // namespace desktop
