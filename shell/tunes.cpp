#include "shell/tunes.h"

#include "shell/tick_delay.h"

namespace {

constexpr std::uint8_t Channel2SquareWave = 0xB6;
constexpr std::uint8_t SpeakerBits = 0x03;
constexpr std::uint32_t DivisorClock = 1190000;

}  // namespace

void PlayTune(pc::Ports& ports, pc::BiosDataArea& bios, const std::int16_t& n) {
    TickDelay(bios, 1);
    if (n == 0 || static_cast<std::uint16_t>(n) > 10) {
        return;
    }
    std::size_t at = 0;
    while (at < TuneTable.size() && TuneTable[at] != -n) {
        ++at;
    }
    if (at + 1 >= TuneTable.size()) {
        return;
    }
    const std::int16_t notes = TuneTable[at + 1];
    ports.out(pc::TimerModePort, Channel2SquareWave);
    for (std::int16_t i = 0; i < notes; ++i) {
        const std::size_t note = at + 2 + 2 * static_cast<std::size_t>(i);
        if (note + 1 >= TuneTable.size()) {
            break;
        }
        const auto frequency = static_cast<std::uint16_t>(TuneTable[note]);
        const auto divisor = static_cast<std::uint16_t>(DivisorClock / frequency);
        ports.out(pc::TimerChannel2Port, static_cast<std::uint8_t>(divisor & 0xFF));
        ports.out(pc::TimerChannel2Port, static_cast<std::uint8_t>(divisor >> 8));
        ports.out(pc::SystemControlPort,
                  static_cast<std::uint8_t>(ports.in(pc::SystemControlPort) | SpeakerBits));
        TickDelay(bios, TuneTable[note + 1]);
    }
    ports.out(pc::SystemControlPort,
              static_cast<std::uint8_t>(ports.in(pc::SystemControlPort) & ~SpeakerBits));
}
