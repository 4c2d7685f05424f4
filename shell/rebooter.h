#pragma once
// The rebooter `Rebooter`: restarts the machine after asking.

#include "engine/module.h"
#include "pc/bios_data.h"

namespace shell {

struct RebooterControls {
    engine::CommandButton& REBUBUT;
};

class Rebooter : public engine::Module<Rebooter, RebooterControls> {
  public:
    Rebooter(engine::Engine& e, pc::BiosDataArea& bda) : Module(e), bda_(bda) {}
    static engine::FormDesign design();
    static Controls bind(engine::Form& f);
    void connect(engine::Form& f);

    void REBUBUT_Click();

  private:
    pc::BiosDataArea& bda_;
};

}  // namespace shell
