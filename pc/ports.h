#pragma once
// The I/O ports the desktop touches: the 8253/8254 timer's channel 2 (data port 42h, mode
// port 43h) and the system control port 61h, whose bit 0 gates channel 2 and whose bit 1
// lets its output through to the speaker. The speaker sounds at 1,193,182 / divisor hertz
// while both bits are set; each change of what it sounds goes, with the time of the clock,
// to a sound sink. Other ports read as FFh and ignore writes, as unconnected ports do.

#include <cstdint>

#include "pc/bios_data.h"
#include "pc/sound/speaker.h"

namespace pc {

inline constexpr std::uint16_t TimerChannel2Port = 0x42;
inline constexpr std::uint16_t TimerModePort = 0x43;
inline constexpr std::uint16_t SystemControlPort = 0x61;

class Ports {
  public:
    Ports(MonotonicClock& clock, SoundSink& sink);

    std::uint8_t in(std::uint16_t port);
    void out(std::uint16_t port, std::uint8_t value);

    // Channel 2's reload value as last written (0 stands for 65536).
    std::uint16_t channel2Divisor() const { return divisor_; }
    std::uint8_t channel2Mode() const { return mode_; }
    // The pitch the speaker sounds now, 0 when it is silent.
    double speakerHz() const;

    MonotonicClock& clock() const { return *clock_; }
    SoundSink& sink() const { return *sink_; }

  private:
    enum class Access : std::uint8_t { Latch, LowOnly, HighOnly, LowThenHigh };

    void writeChannel2(std::uint8_t value);
    std::uint8_t readChannel2();
    void toneMayHaveChanged();

    MonotonicClock* clock_;
    SoundSink* sink_;
    // The BIOS leaves channel 2 in square-wave mode after its start-up beep.
    std::uint8_t mode_ = 3;
    Access access_ = Access::LowThenHigh;
    std::uint16_t divisor_ = 0;
    std::uint8_t pendingLow_ = 0;
    bool highByteNext_ = false;  // the low/high flip-flop for writes
    bool readHighNext_ = false;  // and the one for reads
    bool counting_ = false;      // a count has been loaded since the last control word
    std::uint8_t control_ = 0;   // port 61h as last written
    double soundingHz_ = 0;      // what the sink was last told
};

}  // namespace pc
