/*
 * Sets the BIOS reset flag, then throws to restart the machine.
 */
#include "shell/warm_reboot.h"

namespace shell {

void WarmReboot(pc::BiosDataArea& bda) {
    bda.writeWord(pc::ResetFlag, 0x1234);
    throw MachineRestart{};
}

}  // namespace shell
