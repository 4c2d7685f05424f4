#pragma once
// The BIOS data area at segment 0040h as far as the desktop touches it: the keyboard
// type-ahead buffer (head 001Ah, tail 001Ch, 16 words at 001Eh-003Dh), the timer-tick
// counter at 006Ch, advanced from the host's monotonic clock at 1,193,182 / 65,536 ticks a
// second, and the reset flag at 0072h.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pc {

// Time comes in through a clock that tests can drive.
class MonotonicClock {
  public:
    virtual ~MonotonicClock() = default;
    virtual std::chrono::nanoseconds now() const = 0;
    // Sleeps until now() >= t (a scripted clock simply jumps there).
    virtual void sleepUntil(std::chrono::nanoseconds t) = 0;
};

MonotonicClock& hostClock();

class BiosDataArea {
  public:
    explicit BiosDataArea(MonotonicClock& clock = hostClock());

    std::uint8_t readByte(std::uint16_t offset) const;  // offset within segment 0040h
    std::uint16_t readWord(std::uint16_t offset) const;
    void writeByte(std::uint16_t offset, std::uint8_t value);
    void writeWord(std::uint16_t offset, std::uint16_t value);

    // Keystrokes waiting in the type-ahead buffer, head to tail (low byte char, high scan).
    std::vector<std::uint16_t> pendingKeys() const;
    void flushKeyboard();  // what DOS function 0Ch does to the buffer
    // What the keyboard interrupt does with a keystroke: false when the buffer is full.
    bool pushKey(std::uint16_t key);
    // What interrupt 16h function 00h takes, without waiting.
    std::optional<std::uint16_t> popKey();

    std::uint32_t ticks() const;  // the counter at 006Ch, brought up to date from the clock
    MonotonicClock& clock() const;
    // The host time of the next tick boundary after now.
    std::chrono::nanoseconds nextTickBoundary() const;

  private:
    void refreshTicks() const;

    MonotonicClock* clock_;
    std::chrono::nanoseconds epoch_;
    std::uint32_t tickBias_ = 0;  // what a program wrote to the counter, against the clock
    mutable std::array<std::uint8_t, 256> bytes_{};
};

inline constexpr std::uint16_t KeyboardHead = 0x1A;
inline constexpr std::uint16_t KeyboardTail = 0x1C;
inline constexpr std::uint16_t KeyboardBufferStart = 0x1E;
inline constexpr std::uint16_t KeyboardBufferEnd = 0x3E;  // one past the last byte
inline constexpr std::uint16_t TickCounter = 0x6C;
inline constexpr std::uint16_t ResetFlag = 0x72;

}  // namespace pc
