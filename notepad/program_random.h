#pragma once
// The program's pseudo-random generator: fractions in [0, 1) from a 24-bit linear
// congruential sequence. Nothing seeds it, so every boot of the machine draws the same
// sequence, as the desktop always has.

#include <cstdint>

namespace notepad {

class ProgramRandom {
  public:
    // The next fraction, 0 <= f < 1.
    double next() {
        state_ = (state_ * Multiplier + Increment) & Mask;
        return static_cast<double>(state_) / static_cast<double>(Mask + 1u);
    }

  private:
    static constexpr std::uint32_t Mask = 0xFFFFFF;
    static constexpr std::uint32_t Multiplier = 0xC64E6D;
    static constexpr std::uint32_t Increment = 0x003039;
    std::uint32_t state_ = 1;
};

}  // namespace notepad
