#pragma once
// The CMOS clock and its RAM at ports 70h (index; bit 7 masks NMI) and 71h (data), read from
// the host's calendar: seconds, minutes, hours, weekday, day, month, year and century in BCD
// (status B says 24-hour BCD), no update ever in progress, a good battery, a 1.44M diskette
// as drive A:. Writes to the clock are the host's to refuse; the RAM beyond keeps them.

#include <array>
#include <cstdint>

namespace pc {

class CmosClock {
  public:
    void select(std::uint8_t index) { index_ = index & 0x7F; }
    std::uint8_t read() const;
    void write(std::uint8_t value);

  private:
    std::uint8_t index_ = 0;
    std::array<std::uint8_t, 128> ram_{};
};

}  // namespace pc
