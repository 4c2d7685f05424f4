#pragma once
// The I/O ports of the PC's chips that programs poke, each from the machine's clock: the
// 8253/8254 timer (40h-43h, timer_chip.h); the system control port 61h, whose bit 0 gates
// timer counter 2 and bit 1 lets its output through to the speaker, and which reads back
// with bit 4 toggling at the memory refresh rate and bit 5 the output of counter 2; the
// keyboard controller's data and status (60h, 64h: the last scan code, taken by a read);
// the CMOS clock (70h, 71h, cmos_clock.h); and the colour adapter's status (3DAh, and 3BAh),
// whose display-enable bit 0 cycles with each line and vertical-retrace bit 3 with each frame
// at 70 Hz. The speaker sounds at 1,193,182 / divisor hertz while both bits of 61h are set
// and counter 2 runs in mode 2 or 3; each change of what it sounds goes, with the time of the
// clock, to a sound sink. Other ports read as FFh and ignore writes, as unconnected ports do.

#include <chrono>
#include <cstdint>

#include "pc/bios_data.h"
#include "pc/cmos_clock.h"
#include "pc/sound/speaker.h"
#include "pc/timer_chip.h"

namespace pc {

inline constexpr std::uint16_t TimerChannel0Port = 0x40;
inline constexpr std::uint16_t TimerChannel2Port = 0x42;
inline constexpr std::uint16_t TimerModePort = 0x43;
inline constexpr std::uint16_t SystemControlPort = 0x61;

class Ports {
  public:
    Ports(MonotonicClock& clock, SoundSink& sink);

    std::uint8_t in(std::uint16_t port);
    void out(std::uint16_t port, std::uint8_t value);

    // Channel 2's reload value as last written (0 stands for 65536).
    std::uint16_t channel2Divisor() const { return timer_.reload(2); }
    std::uint8_t channel2Mode() const { return timer_.mode(2); }
    // The timer as programs set it (counter 0: the rate of the timer interrupt).
    const TimerChip& timer() const { return timer_; }
    // The pitch the speaker sounds now, 0 when it is silent.
    double speakerHz() const;
    // When the adapter's next vertical retrace begins.
    std::chrono::nanoseconds nextRetrace() const;
    // A key's scan code, as the keyboard controller has it for port 60h.
    void keyScanned(std::uint8_t scan);

    MonotonicClock& clock() const { return *clock_; }
    SoundSink& sink() const { return *sink_; }
    void setSink(SoundSink& sink);

  private:
    void toneMayHaveChanged();
    std::uint8_t systemControl() const;
    std::uint8_t displayStatus() const;

    MonotonicClock* clock_;
    SoundSink* sink_;
    TimerChip timer_;
    CmosClock cmos_;
    std::uint8_t control_ = 0;  // port 61h as last written
    std::uint8_t scan_ = 0;
    bool scanWaiting_ = false;
    double soundingHz_ = 0;  // what the sink was last told
};

}  // namespace pc
