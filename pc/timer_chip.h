#pragma once
// The 8253/8254 programmable interval timer at ports 40h-43h, counting from the machine's
// clock at 1,193,182 Hz. Each counter counts down from its reload value in the mode its
// control word set: 0 (interrupt on terminal count: once, then on through zero), 2 (rate
// generator) and 3 (square wave, two a tick, the output high for the first half); 1, 4 and 5
// count as 0 does. A read gives the running count, or the count or status latched by a
// control word (latch or read-back) until it has been read. Counter 2 counts only while its
// gate (port 61h bit 0) is high and starts over when the gate rises. Counter 0 is the tick
// programs time themselves by, and the rate of the timer interrupt a program set it to; the
// BIOS tick itself keeps to the host clock.

#include <array>
#include <cstdint>
#include <optional>

#include "pc/bios_data.h"

namespace pc {

inline constexpr std::int64_t TimerHz = 1'193'182;

class TimerChip {
  public:
    explicit TimerChip(MonotonicClock& clock);

    std::uint8_t read(int counter);
    void write(int counter, std::uint8_t value);
    void control(std::uint8_t value);
    void setGate(int counter, bool high);
    bool output(int counter) const;

    std::uint16_t reload(int counter) const { return at(counter).reload; }
    std::uint8_t mode(int counter) const { return at(counter).mode; }
    bool loaded(int counter) const { return at(counter).loaded; }
    // The whole periods a counter in mode 2 or 3 has counted since it was loaded (for counter
    // 0, the timer interrupts it has raised); nullopt in the other modes, before a count was
    // loaded and while its gate is low.
    std::optional<std::int64_t> periods(int counter) const;

  private:
    enum class Access : std::uint8_t { Latch, LowOnly, HighOnly, LowThenHigh };
    struct Counter {
        std::uint8_t mode = 3;
        Access access = Access::LowThenHigh;
        std::uint16_t reload = 0;
        bool loaded = false;
        bool gate = true;
        std::int64_t start = 0;               // the tick its count began at
        std::optional<std::uint16_t> frozen;  // the count while its gate is low
        std::optional<std::uint16_t> latched;
        std::optional<std::uint8_t> status;
        std::uint8_t pendingLow = 0;
        bool writeHigh = false;  // the flip-flop of two-byte writes
        bool readHigh = false;   // and of two-byte reads
    };

    std::int64_t ticks() const;
    std::uint16_t count(const Counter& c) const;
    bool output(const Counter& c) const;
    void latch(Counter& c) const;
    const Counter& at(int counter) const {
        return counters_[static_cast<std::size_t>(counter & 3) % 3];
    }
    Counter& at(int counter) { return counters_[static_cast<std::size_t>(counter & 3) % 3]; }

    MonotonicClock* clock_;
    std::array<Counter, 3> counters_{};
};

}  // namespace pc
