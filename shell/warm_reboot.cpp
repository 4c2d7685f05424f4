#include "shell/warm_reboot.h"

#include <utility>

namespace shell {

void WarmReboot(pc::BiosDataArea& bda, std::optional<pc::MachineConfig> next) {
    bda.writeWord(pc::ResetFlag, 0x1234);
    throw MachineRestart{std::move(next)};
}

}  // namespace shell
