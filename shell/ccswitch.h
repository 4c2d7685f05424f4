#pragma once
// The switch panel `Ccswitch`: shows the calendar or the calculator in the lower right corner,
// whichever of them the desktop has.

#include "engine/module.h"

namespace shell {

struct CcswitchControls {
    engine::CommandButton& Command1;
    engine::CommandButton& Command2;
};

class Ccswitch : public engine::Module<Ccswitch, CcswitchControls> {
  public:
    using Module::Module;
    static engine::FormDesign design();
    static Controls bind(engine::Form& f);
    void connect(engine::Form& f);

    void Command1_Click();
    void Command2_Click();
};

}  // namespace shell
