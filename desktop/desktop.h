#pragma once
// The whole desktop on one machine: every window registered on the engine and wired to the
// machine's devices, and one boot of the machine from start-up to its end.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "calc/calc.h"
#include "calendar/calen.h"
#include "clock/clock.h"
#include "engine/engine.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/printer.h"
#include "pc/sound/speaker.h"
#include "shell/rebooter.h"
#include "term/frontend.h"

namespace desktop {

// LPT1 as the engine's printer: a job the printer does not take is a trappable error.
class Lpt1 final : public engine::Printer {
  public:
    explicit Lpt1(pc::PrinterConfig config) : port_(std::move(config)) {}
    void print(std::string line) override;

  private:
    pc::LinePrinter port_;
};

// The devices of one boot that the windows reach besides DOS and the BIOS data area.
struct Peripherals {
    std::unique_ptr<pc::SoundSink> sound;
    std::unique_ptr<pc::Ports> ports;
    std::unique_ptr<Lpt1> printer;

    static Peripherals open(pc::Machine& machine);
    // The same with the speaker's sound going to `sound`.
    static Peripherals open(pc::Machine& machine, std::unique_ptr<pc::SoundSink> sound);
};

// What the windows take from the host rather than from the machine: by default the host's own
// date, time of day and decimal separator, the speaker behind the machine's ports (when the
// players are empty), the message pad's own chance and machine.ini read again by REBOOT. A
// caller may give its own, to fix the time or to hear the sounds without a speaker.
struct HostSources {
    std::function<calendar::CalendarDate()> today = calendar::systemDate;
    std::function<clockapp::TimeOfDay()> timeOfDay = clockapp::systemTimeOfDay;
    calc::DecimalSeparatorSource decimalSeparator = calc::userDecimalSeparator;
    std::function<double()> nextRandom{};
    std::function<void(std::int16_t tune)> playTune{};
    std::function<void(std::string_view mml)> playMusic{};
    shell::ConfigReader reread{};
};

// Registers the desktop's windows named (shell::windows) in the desktop's order, each wired
// to the machine as the desktop wires it. The text viewer shares the file manager's window,
// so it comes only with the file manager in the same call; an unknown name is
// std::invalid_argument.
void registerWindows(engine::Engine& e, pc::Machine& machine, Peripherals& devices,
                     std::span<const std::string_view> names, HostSources host = {});
// Every window of the desktop.
void registerDesktop(engine::Engine& e, pc::Machine& machine, Peripherals& devices);

enum class Ending { Quit, Restart };

// Boots the machine's desktop on the front end and runs it until it quits or restarts; a
// restart leaves the configuration REBOOT read for the next boot in `next`.
Ending runDesktop(pc::Machine& machine, term::FrontEnd& frontEnd,
                  std::optional<pc::MachineConfig>* next = nullptr);

}  // namespace desktop
