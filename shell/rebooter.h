#pragma once
// The rebooter `Rebooter`: restarts the machine after asking.

#include <functional>
#include <utility>

#include "engine/module.h"
#include "pc/bios_data.h"
#include "pc/config.h"

namespace shell {

struct RebooterControls {
    engine::CommandButton& REBUBUT;
};

// Reads machine.ini again for the next boot; throws pc::ConfigError for a bad file.
using ConfigReader = std::function<pc::MachineConfig()>;

class Rebooter : public engine::Module<Rebooter, RebooterControls> {
  public:
    // Without a reader the machine boots again as it is.
    Rebooter(engine::Engine& e, pc::BiosDataArea& bda, ConfigReader reread = {})
        : Module(e), bda_(bda), reread_(std::move(reread)) {}
    static engine::FormDesign design();
    static Controls bind(engine::Form& f);
    void connect(engine::Form& f);

    void REBUBUT_Click();

  private:
    pc::BiosDataArea& bda_;
    ConfigReader reread_;
};

}  // namespace shell
