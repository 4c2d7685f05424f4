#pragma once
// The wait notice `Waitple`: a borderless box in the middle of the screen that stays up while
// a diskette is being formatted. It has no handlers; the control panel shows and hides it.

#include "engine/module.h"

namespace format {

class Waitple : public engine::Module<Waitple> {
  public:
    using Module::Module;
    static engine::FormDesign design();
};

}  // namespace format
