#include "desktop/desktop.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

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
    return open(machine, pc::OpenSoundSink(machine.bios().clock()));
}

Peripherals Peripherals::open(pc::Machine& machine, std::unique_ptr<pc::SoundSink> sound) {
    Peripherals p;
    p.sound = std::move(sound);
    p.ports = std::make_unique<pc::Ports>(machine.bios().clock(), *p.sound);
    p.printer = std::make_unique<Lpt1>(machine.printer());
    return p;
}

namespace {

// What one call of registerWindows wires the windows to.
struct Wiring {
    engine::Engine& e;
    pc::Machine& machine;
    Peripherals& devices;
    HostSources& host;
    filemgr::Filepro* files = nullptr;  // the viewer's share, once registered
};

struct Window {
    std::string_view name;
    void (*add)(Wiring& w);
};

// The desktop's windows in the order they are registered.
const Window Windows[] = {
    {shell::windows::ControlPanel,
     [](Wiring& w) {
         std::function<void(std::int16_t)> play = w.host.playTune;
         if (!play) {
             play = [&ports = *w.devices.ports, &bios = w.machine.bios()](std::int16_t n) {
                 PlayTune(ports, bios, n);
             };
         }
         engine::registerModule<shell::Winmenu>(
             w.e, shell::WinmenuServices{.machine = w.machine, .playTune = std::move(play)});
     }},
    {shell::windows::WaitNotice, [](Wiring& w) { engine::registerModule<format::Waitple>(w.e); }},
    {shell::windows::SwitchPanel, [](Wiring& w) { engine::registerModule<shell::Ccswitch>(w.e); }},
    {shell::windows::Rebooter,
     [](Wiring& w) {
         shell::ConfigReader reread = w.host.reread;
         if (!reread) {
             reread = [home = w.machine.config().home] {
                 return pc::loadMachineConfig(home, pc::userHomeFromEnvironment());
             };
         }
         engine::registerModule<shell::Rebooter>(w.e, w.machine.bios(), std::move(reread));
     }},
    {shell::windows::Clock,
     [](Wiring& w) {
         clockapp::ClockServices clock{.now = w.host.timeOfDay, .playMusic = w.host.playMusic};
         if (!clock.playMusic) {
             clock.playMusic = [&ports = *w.devices.ports](std::string_view mml) {
                 pc::PlayMusic(ports, mml);
             };
         }
         engine::registerModule<clockapp::FrmClock>(w.e, std::move(clock));
     }},
    {shell::windows::Calculator,
     [](Wiring& w) { engine::registerModule<calc::FrmCalc>(w.e, w.host.decimalSeparator); }},
    {shell::windows::Calendar,
     [](Wiring& w) {
         const auto years = w.machine.config().calendarYears;
         engine::registerModule<calendar::Calen>(w.e, w.machine.dos(), w.host.today,
                                                 calendar::YearRange{years.first, years.last});
     }},
    {shell::windows::FileManager,
     [](Wiring& w) { w.files = &engine::registerModule<filemgr::Filepro>(w.e, w.machine); }},
    {shell::windows::TextViewer,
     [](Wiring& w) {
         if (!w.files) throw std::invalid_argument("The text viewer needs the file manager");
         engine::registerModule<filemgr::Reader>(w.e, w.machine.dos(), w.files->viewer(),
                                                 w.machine.config().editorLineEnds);
     }},
    {shell::windows::TextEditor,
     [](Wiring& w) {
         engine::registerModule<editor::Text50>(w.e, w.machine.dos(),
                                                w.machine.config().editorLineEnds);
     }},
    {shell::windows::Telephone,
     [](Wiring& w) {
         engine::registerModule<phone::Tele>(w.e, w.machine.dos(),
                                             pc::SerialPorts(w.machine.serialPorts()));
     }},
    {shell::windows::MessagePad,
     [](Wiring& w) {
         engine::registerModule<notepad::Winmess>(
             w.e,
             notepad::WinmessServices{.bios = w.machine.bios(), .nextRandom = w.host.nextRandom});
     }},
};

}  // namespace

void registerWindows(engine::Engine& e, pc::Machine& machine, Peripherals& devices,
                     std::span<const std::string_view> names, HostSources host) {
    for (std::string_view name : names) {
        if (std::ranges::find(Windows, name, &Window::name) == std::end(Windows))
            throw std::invalid_argument("No window of the desktop is named " + std::string(name));
    }
    Wiring w{e, machine, devices, host};
    for (const Window& window : Windows) {
        if (std::ranges::find(names, window.name) != names.end()) window.add(w);
    }
}

void registerDesktop(engine::Engine& e, pc::Machine& machine, Peripherals& devices) {
    std::vector<std::string_view> all;
    for (const Window& window : Windows) all.push_back(window.name);
    registerWindows(e, machine, devices, all);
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
