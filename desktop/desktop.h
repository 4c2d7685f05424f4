#pragma once
// The whole desktop on one machine: every window registered on the engine and wired to the
// machine's devices, and one boot of the machine from start-up to its end.

#include <memory>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/printer.h"
#include "pc/sound/speaker.h"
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
};

void registerDesktop(engine::Engine& e, pc::Machine& machine, Peripherals& devices);

enum class Ending { Quit, Restart };

// Boots the machine's desktop on the front end and runs it until it quits or restarts; a
// restart leaves the configuration REBOOT read for the next boot in `next`.
Ending runDesktop(pc::Machine& machine, term::FrontEnd& frontEnd,
                  std::optional<pc::MachineConfig>* next = nullptr);

}  // namespace desktop
