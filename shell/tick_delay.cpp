#include "shell/tick_delay.h"

void TickDelay(pc::BiosDataArea& bios, std::int16_t count) {
    for (std::int16_t i = 0; i < count; ++i) {
        std::uint8_t seen = bios.readByte(pc::TickCounter);
        while (bios.readByte(pc::TickCounter) == seen) {
            bios.clock().sleepUntil(bios.nextTickBoundary());
        }
    }
}
